/*
 * Shows progress, tip, question and splash boxes by loading one QML source after another into a
 * single view. Each box goes through ShowBox, which replaces whatever the view held, so one box is
 * up at a time. A question is handed to m_questions as a callback that shows it, and its result
 * comes back when the QML calls callResultCallBack. Init has to run before a box is shown, since
 * it sets the box URLs and the "messageBox" object the QML calls.
 */
#include "plugins/biz/CMessageBoxMgr.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QTimer>

#include "plugins/biz/BizLookup.h"
#include "plugins/biz/BizNames.h"

namespace BIZHUB {

namespace {

using BoxProperties = QList<QPair<const char*, QVariant>>;

// The rectangle the boxes are placed on: the main window's, else the screen's.
QRect BoxGround() {
    if (QWidget* window = FindMainWindow()) return window->geometry();
    return QGuiApplication::primaryScreen()->geometry();
}

}  // namespace

CMessageBoxMgr::CMessageBoxMgr() = default;

CMessageBoxMgr::~CMessageBoxMgr() = default;

QString CMessageBoxMgr::GetName() const {
    return QString::fromLatin1(kMessageBoxMgrName);
}

bool CMessageBoxMgr::Init() {
    qmlRegisterType<CMessageBoxMgr>("MessageBoxMgr", 1, 0, "MessageBoxMgr");
    m_progressUrl = QUrl(QStringLiteral("qrc:/bizhub/qmls/ProgressBox.qml"));
    m_tipUrl = QUrl(QStringLiteral("qrc:/bizhub/qmls/TipBox.qml"));
    m_splashUrl = QUrl(QStringLiteral("qrc:/bizhub/qmls/TipSplash.qml"));
    m_view.setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_view.setModality(Qt::ApplicationModal);
    // The view follows the size of the root object, so setting the splash root's width and height
    // in ShowSplash also sizes the window.
    m_view.setResizeMode(QQuickView::SizeViewToRootObject);
    m_view.engine()->addImportPath(QStringLiteral("qrc:/bizhub/qmls"));
    // Set before the first setSource, so that bindings in a box find "messageBox" while they load.
    m_view.rootContext()->setContextProperty(QStringLiteral("messageBox"), this);
    return true;
}

bool CMessageBoxMgr::IsVisible() {
    return m_view.isVisible();
}

void CMessageBoxMgr::Activate() {
    m_view.requestActivate();
    m_view.raise();
}

void CMessageBoxMgr::ShowBox(const QUrl& url, const BoxProperties& properties, bool coverWindow) {
    const QRect ground = BoxGround();
    m_questions.Hide();
    m_view.setSource(url);
    // The root is null when the QML could not be loaded; the properties are then skipped, and
    // centring uses the view's own size.
    if (QQuickItem* root = m_view.rootObject())
        for (const auto& property : properties) root->setProperty(property.first, property.second);
    if (coverWindow) {
        m_view.setPosition(ground.topLeft());
    } else {
        // Read only after the properties are set, since a text can change the root's size. A 400 x
        // 200 box over a window at (100, 50) of 1000 x 800 goes to (100 + 300, 50 + 300) = (400,
        // 350).
        const QSize size = m_view.rootObject() ? m_view.rootObject()->size().toSize() : m_view.size();
        m_view.setPosition(ground.x() + (ground.width() - size.width()) / 2,
                           ground.y() + (ground.height() - size.height()) / 2);
    }
    m_view.show();
    Activate();
    NotifyObservers([](BizUtilObserver* observer) { observer->OnDialogOpen(); });
}

void CMessageBoxMgr::ShowProgress() {
    ShowBox(m_progressUrl, {});
}

void CMessageBoxMgr::ShowTip(const QString& title, const QString& text) {
    // The box may have shown a question before: a tip has its one button only.
    ShowBox(m_tipUrl, {{"title", title},
                       {"text", text},
                       {"yesText", QStringLiteral("确定")},
                       {"noText", QString()},
                       {"cancleText", QString()},
                       {"closable", true}});
}

bool CMessageBoxMgr::Question(const QString& title, const QString& text, const QString& yesText,
                              const QString& noText) {
    // Only the result 1 counts as yes; any other value reads as false.
    return Ask({{"title", title},
                {"text", text},
                {"yesText", yesText},
                {"noText", noText},
                {"cancleText", QString()},
                {"closable", false}}) == 1;
}

int CMessageBoxMgr::QuestionWithCancel(const QString& title, const QString& text, const QString& yesText,
                                       const QString& noText, const QString& cancelText) {
    return Ask({{"title", title},
                {"text", text},
                {"yesText", yesText},
                {"noText", noText},
                {"cancleText", cancelText},
                {"closable", false}});
}

int CMessageBoxMgr::Ask(const BoxProperties& properties) {
    // The properties are captured by copy, so the callback can build the same box again whenever
    // this question has to be shown another time.
    return m_questions.Ask([this, properties] { ShowBox(m_tipUrl, properties); }, 0);
}

void CMessageBoxMgr::ShowWaitingQuestion() {
    // Tested again because this runs from a zero timer: another box may have opened since Close,
    // and showing the waiting question would replace it.
    if (!m_view.isVisible()) m_questions.ShowWaiting();
}

void CMessageBoxMgr::ShowSource(const QString& url) {
    ShowBox(QUrl::fromUserInput(url), {});
}

void CMessageBoxMgr::ShowSplash() {
    const QRect ground = BoxGround();
    ShowBox(m_splashUrl, {{"width", ground.width()}, {"height", ground.height()}}, true);
}

void CMessageBoxMgr::Close() {
    // Observers are told before the view closes, so IsVisible can still return true inside
    // OnDialogClose.
    NotifyObservers([](BizUtilObserver* observer) { observer->OnDialogClose(); });
    m_view.close();
    // A question still waiting shows again once the caller's handler is over.
    if (m_questions.IsWaiting()) QTimer::singleShot(0, this, &CMessageBoxMgr::ShowWaitingQuestion);
}

void CMessageBoxMgr::AddObserver(BizUtilObserver* observer) {
    ISubject<BizUtilObserver>::AddObserver(observer, 5);
}

void CMessageBoxMgr::RemoveObserver(BizUtilObserver* observer) {
    ISubject<BizUtilObserver>::RemoveObserver(observer);
}

void CMessageBoxMgr::closeBox() {
    Close();
}

void CMessageBoxMgr::move(int xOffset, int yOffset) {
    m_view.setPosition(m_view.position() + QPoint(xOffset, yOffset));
}

void CMessageBoxMgr::callResultCallBack(int result) {
    m_result = result;
    // The answer is handed over before Close, because Close then asks whether a question is still
    // waiting and schedules it to be shown.
    m_questions.Answer(result);
    Close();
}

}  // namespace BIZHUB

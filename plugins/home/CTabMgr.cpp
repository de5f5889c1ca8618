/*
 * Runs editor tabs as child processes and exchanges JSON messages with them. openTab starts the
 * process, the tab reports its window with a winid message, and Embed places that window in the
 * home window; a disconnect or process end leads to ForgetTab, which clears the tab's records.
 * Those are kept by tab name: the title bar's list in m_tab, the started tabs in m_tabWindows and
 * the window objects in m_embedded. Init must come before OnViewReady, which connects the objects
 * it creates.
 */
#include "plugins/home/CTabMgr.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRandomGenerator>
#include <QtDebug>

#include <array>

#include "core/db/base/IZKDBProj.h"
#include "framework/utility/TabSecrets.h"
#include "plugins/home/CEditorControl.h"
#include "plugins/home/CFrameWindow.h"
#include "plugins/home/CHomeApp.h"
#include "plugins/home/CIPC.h"
#include "plugins/home/CLocalProjectInfoMgr.h"
#include "plugins/home/CMessageBoxMgr.h"
#include "plugins/home/CProcessControl.h"
#include "plugins/home/CProjectMgr.h"
#include "plugins/home/CTab.h"
#include "plugins/home/HomeKeys.h"
#include "plugins/home/WindowFocus.h"

namespace HalvoEditor {

namespace {

// How long the tabs get at shutdown to save and end before they are ended.
constexpr int kTabsEndMs = 30000;

QJsonObject Operator(const char* name) { return {{"operator", QString::fromLatin1(name)}}; }

QString AppProperty(const char* name) { return QCoreApplication::instance()->property(name).toString(); }

CProjectMgr* TabProjects() { return CHomeApp::GetInstance().GetMgr<CProjectMgr>(); }

// 32 random bytes as text.
QString TabKey() {
    std::array<quint32, 8> words;
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), int(sizeof words));
    // Eight 32-bit words are 32 bytes, which give 43 Base64 characters without the padding.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The type of the local project, empty when there is none.
QString ProjectMode(const QString& guid) {
    CProjectMgr* projects = TabProjects();
    ZKSmartDB::IZKDBProj* proj = projects ? projects->GetProj(guid) : nullptr;
    return proj ? QString::fromStdWString(proj->GetType()) : QString();
}

QQuickItem* PageItem(const CFrameWindow* view, const char* name) {
    QQuickItem* root = view ? view->rootObject() : nullptr;
    return root ? root->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
}

}  // namespace

CTabMgr::CTabMgr() = default;

CTabMgr::~CTabMgr() = default;

void CTabMgr::Init() {
    m_ipc = std::make_unique<CIPC>();
    m_processControl = std::make_unique<CProcessControl>();
    m_tab = std::make_unique<CTab>();
    if (CProjectMgr* projects = CHomeApp::GetInstance().GetMgr<CProjectMgr>()) {
        connect(projects, &CProjectMgr::beforeUpload, this, &CTabMgr::onBeforeUpload);
        connect(projects, &CProjectMgr::afterUpload, this, &CTabMgr::onAfterUpload);
    }
}

void CTabMgr::UnInit() {
    if (!m_ipc) return;
    // Set before the tabs are told to quit, or ForgetTab would report each listed one as an
    // unexpected end.
    m_endingAll = true;
    SendToAll(Operator("quit"));
    DetachWindows();
    m_processControl->WaitForAll(kTabsEndMs);
    m_tabWindows.clear();
    m_ipc.reset();
    m_processControl.reset();
    m_tab.reset();
}

void CTabMgr::RegisterContext(QQmlContext* context) {
    context->setContextProperty("tabMgr", this);
    context->setContextProperty("tab", m_tab.get());
}

void CTabMgr::OnViewReady() {
    connect(m_ipc.get(), &CIPC::readyRead, this, &CTabMgr::onReadyReay);
    connect(m_ipc.get(), &CIPC::disconnected, this, &CTabMgr::onSocketDisconnected);
    connect(m_processControl.get(), &CProcessControl::sigFinished, this, &CTabMgr::onProcessFinished);
    if (CEditorControl* control = CHomeApp::GetInstance().GetMgr<CEditorControl>())
        connect(m_processControl.get(), &CProcessControl::sigFinished, control, &CEditorControl::slotProcessFinsh);
}

void CTabMgr::SetView(CFrameWindow* view) {
    if (m_view) {
        disconnect(m_view, nullptr, this, nullptr);
        DetachWindows();
    }
    m_view = view;
    if (!view) return;
    // The state at hand-over, so that the first change reported to syncWindowState is compared
    // with a real previous state.
    m_windowState = view->windowState();
    connect(view, &QWindow::visibleChanged, this, &CTabMgr::syncVisible);
    connect(view, &QWindow::windowStateChanged, this, &CTabMgr::syncWindowState);
    connect(view, &CFrameWindow::moved, this, &CTabMgr::syncPos);
    connect(view, &CFrameWindow::resized, this, &CTabMgr::syncSize);
    connect(view, &CFrameWindow::beforeClosing, this, &CTabMgr::syncClosing);
    connect(view->engine(), &QQmlEngine::quit, QCoreApplication::instance(), &QCoreApplication::quit);
}

QString CTabMgr::GetCurrentTab() const { return m_tab ? m_tab->currentTab() : MAIN_TAB; }

void CTabMgr::openTab(QString name) {
    if (!m_tab) return;
    if (name != MAIN_TAB && !m_tabWindows.contains(name)) CreateTab(name);
    SwitchTab(name);
}

void CTabMgr::SwitchTab(const QString& name) {
    const QString current = m_tab->currentTab();
    if (name == current) return;
    qInfo().noquote() << "tab " + name + " in front of " + current;
    // Going from tab A to tab B sends hide to A and show to B; from the home page to A only show
    // is sent.
    if (current != MAIN_TAB) Send(current, Operator("hide"));
    if (name != MAIN_TAB) Send(name, Operator("show"));
    // Must precede ShowEmbedded, which compares each window's key with the current tab.
    m_tab->SetCurrentTab(name);
    ShowEmbedded();
    // The hidden tab's windows held the keys; without a window manager nobody gives them back.
    if (name == MAIN_TAB) ActivateNow(m_view);
}

// The tabs show and hide their windows when told; the home does it too, so
// that its page is drawn again where a tab's window was.
void CTabMgr::ShowEmbedded() {
    // With the home page in front no tab's key matches, so the tab windows all hide.
    for (auto window = m_embedded.begin(); window != m_embedded.end(); ++window)
        if (window.value()) window.value()->setVisible(window.key() == m_tab->currentTab());
    if (m_view) m_view->update();
}

void CTabMgr::CreateTab(const QString& name) {
    QJsonObject args = StartArgs(name);
    if (args.value("projMode").toString().isEmpty()) qWarning().noquote() << "no local project " + name;
    // The tab's key proves to the local server that a connection is the tab started here.
    const QString key = TabKey();
    args.insert("tabKey", key);
    // The key has to be in args by now. What this call returns reaches the process as input, while
    // args becomes its single command-line argument.
    const QJsonObject secrets = NWUTILITY::TakeTabSecrets(args);
    const qint64 pid = m_processControl->Start(QCoreApplication::applicationDirPath() + "/HalvoEditorTab",
                                               {QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Indented))},
                                               name, NWUTILITY::TabSecretsInput(secrets));
    if (pid != 0) m_ipc->ExpectTab(name, key, pid);
    // Counts as open from here on, so another openTab for the project switches to it instead of
    // starting a second process while the window id is still 0.
    m_tabWindows.insert(name, 0);
    m_tab->AddTab(name);
}

QJsonObject CTabMgr::StartArgs(const QString& name) const {
    CLocalProjectInfoMgr* local = CHomeApp::GetInstance().GetMgr<CLocalProjectInfoMgr>();
    const QRect area = GetContentRect();
    QJsonObject args{{"tabName", name},
                     {"ipcServer", m_ipc->FullServerName()},
                     {"token", AppProperty("token")},
                     {"serverAddr", AppProperty("serverAddr")},
                     {"sdkAddr", AppProperty("sdkAddr")},
                     {"loginName", AppProperty("loginName")},
                     {"x", area.x()},
                     {"y", area.y()},
                     {"w", area.width()},
                     {"h", area.height()},
                     {"subProj", QJsonArray::fromStringList(local ? local->GetSubProjGuids(name) : QStringList())},
                     {"projMode", ProjectMode(name)},
                     {"cookies", AppProperty("cookies")}};
    // These are left out when the application property is not set, while the properties read above
    // are then sent as empty strings.
    for (const char* optional : {"epId", "epName", "iotUrl", "iotToken"}) {
        const QVariant value = QCoreApplication::instance()->property(optional);
        if (value.isValid()) args.insert(QString::fromLatin1(optional), value.toString());
    }
    return args;
}

// Only asks. The tab agrees with quitResponse, on which onReadyReay takes it off the list and
// sends quit; ForgetTab clears the rest when the connection or process ends.
void CTabMgr::closeTab(QString name) {
    if (name != MAIN_TAB) Send(name, Operator("quitRequest"));
}

void CTabMgr::Send(const QString& name, const QJsonObject& message) {
    if (m_ipc) m_ipc->SendTo(name, QJsonDocument(message).toJson(QJsonDocument::Indented));
}

void CTabMgr::SendToAll(const QJsonObject& message) {
    if (m_ipc) m_ipc->SendToAll(QJsonDocument(message).toJson(QJsonDocument::Indented));
}

void CTabMgr::SendInfo(const QString& text, const QString& tabName) {
    Send(tabName, {{"operator", "info"}, {"value", text}});
}

void CTabMgr::SendWarn(const QString& text, const QString& tabName) {
    Send(tabName, {{"operator", "warn"}, {"value", text}});
}

void CTabMgr::SendError(const QString& text, const QString& tabName) {
    Send(tabName, {{"operator", "error"}, {"value", text}});
}

void CTabMgr::onReadyReay(QString socketName, QByteArray data) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Malformed text drops the whole message. A valid document that is an array gives an empty
    // object below, so nothing is handled.
    if (document.isNull()) {
        qWarning().noquote() << "parseError " + error.errorString();
        return;
    }
    const QJsonObject message = document.object();
    // One message may carry several keys; each is handled by itself, so a refused one is skipped
    // and the others still count. Unknown keys are ignored.
    for (auto item = message.begin(); item != message.end(); ++item) {
        const QString key = item.key();
        const QJsonValue value = item.value();
        if (key == QLatin1String("winid")) {
            // The id is expected as decimal text: a JSON number or other text turns into 0, which
            // Embed does not embed.
            Embed(socketName, value.toString().toULongLong());
        } else if (key == QLatin1String("ReOpenProj")) {
            // The tab changed the project: the next open reads it again.
            const QString guid = value.toString();
            if (NamesAnotherTab(socketName, key, guid)) continue;
            if (CProjectMgr* projects = TabProjects()) projects->CloseProject(guid);
            if (CEditorControl* control = CHomeApp::GetInstance().GetMgr<CEditorControl>())
                control->UpdateProjectState(guid);
        } else if (key == QLatin1String("quitResponse")) {
            // A tab answers for itself only.
            if (value.toString() != socketName) {
                qWarning().noquote() << "refused: tab " + socketName + " sent quitResponse for " + value.toString();
                continue;
            }
            // Off the list before quit is sent: ForgetTab takes a tab still listed when it ends
            // for one that died by itself and tells the user its unsaved changes are lost.
            m_tab->RemoveTab(socketName);
            Send(socketName, Operator("quit"));
        } else if (key == QLatin1String("dialogShow")) {
            emit dialogShow(value.toBool());
            qInfo() << "dialogShow" << value.toBool();
        } else if (key == QLatin1String("convertstate")) {
            emit isConvertingChanged(value.toBool());
        } else if (key == QLatin1String("CreateBimProj")) {
            qInfo().noquote() << "tab " + socketName + " asks for a new BIM project";
            SwitchTab(MAIN_TAB);
            emit sigCreateBimProj();
        }
    }
}

// A project open in another tab is that tab's: a message about it is refused.
bool CTabMgr::NamesAnotherTab(const QString& socketName, const QString& key, const QString& named) const {
    // With tabs A and B started, A may name itself or a project without a tab, but naming B is
    // refused until ForgetTab removes B from m_tabWindows.
    if (named == socketName || !m_tabWindows.contains(named)) return false;
    qWarning().noquote() << "refused: tab " + socketName + " sent " + key + " for tab " + named;
    return true;
}

void CTabMgr::Embed(const QString& name, quint64 id) {
    qWarning() << "received winid" << id;
    m_tabWindows.insert(name, id);
    if (id == 0 || !m_view) {
        qWarning().noquote() << "the window of tab " + name + " cannot be embedded";
        return;
    }
    QWindow* window = QWindow::fromWinId(WId(id));
    window->setParent(m_view);
    // After setParent, because the rectangle is relative to the home window and not to the screen.
    window->setGeometry(EmbeddedGeometry());
    // The tab shows its window: the home's object of it must know.
    window->show();
    // A repeated winid from the same tab replaces the earlier window object; for the first one
    // this deletes null, which does nothing.
    delete m_embedded.value(name);
    m_embedded.insert(name, window);
    // The user may have switched away while the tab was starting; this hides the window again if
    // the tab is not the current one.
    ShowEmbedded();
}

QRect CTabMgr::EmbeddedGeometry() const {
    const QQuickItem* content = PageItem(m_view, "contentRect");
    const QQuickItem* title = PageItem(m_view, "titleRect");
    if (!content || !title) return {};
    // In home window coordinates: content x 0, size 1200 by 700 and a title bar 40 high give (0,
    // 40, 1200, 700). The top is the title's height, not the content item's own y.
    return QRect(int(content->x()), int(title->height()), int(content->width()), int(content->height()));
}

QRect CTabMgr::GetContentRect() const {
    const QQuickItem* content = PageItem(m_view, "contentRect");
    if (!content) return {};
    // Item to scene to screen: a content corner at (0, 40) in a window whose client area starts at
    // (100, 50) gives (100, 90). m_view needs no check, as content is found only through it.
    const QPoint topLeft = m_view->mapToGlobal(content->mapToScene(QPointF(0, 0)).toPoint());
    return QRect(topLeft, QSize(int(content->width()), int(content->height())));
}

void CTabMgr::DetachWindows() {
    for (const QPointer<QWindow>& window : qAsConst(m_embedded)) {
        if (!window) continue;
        // Hidden before it loses its parent, or it could show up as a window of its own on the
        // screen.
        window->hide();
        window->setParent(nullptr);
        delete window.data();
    }
    m_embedded.clear();
}

void CTabMgr::onSocketDisconnected(QString socketName) { ForgetTab(socketName); }

// A tab whose process ended, before or after it connected, leaves the lists;
// the end of a closed tab's process leaves the project's reopened tab alone.
void CTabMgr::onProcessFinished(int, const QString& name) {
    if (!m_processControl->IsRunning(name)) ForgetTab(name);
}

void CTabMgr::ForgetTab(const QString& name) {
    // Can run twice for a tab, on disconnect and on process end; the second time the name is in
    // none of the records, so no tip appears and the removals do nothing. After UnInit m_tab is
    // null.
    if (!m_tab) return;
    // A tab still listed was not closed by the home page: its process ended by itself.
    if (!m_endingAll && m_tab->tabList().contains(name))
        if (CMessageBoxMgr* boxes = CHomeApp::GetInstance().GetMgr<CMessageBoxMgr>())
            boxes->ShowTip(QStringLiteral("提示"),
                           QStringLiteral("工程“%1”的编辑页意外结束，未保存的修改已丢失。").arg(m_tab->idConvertToName(name)));
    // Done while the tab is still recorded, so the current tab does not name one that is already
    // gone.
    if (name == m_tab->currentTab()) SwitchTab(MAIN_TAB);
    m_tabWindows.remove(name);
    if (QWindow* window = m_embedded.take(name)) {
        window->hide();
        delete window;
    }
    m_tab->RemoveTab(name);
    if (m_view) m_view->update();
}

void CTabMgr::syncSize() {
    // The area's top already lies under the title bar, as in the tab's start arguments.
    const QRect area = GetContentRect();
    SendToAll({{"operator", "resize"},
               {"x", area.x()},
               {"y", area.y()},
               {"w", area.width()},
               {"h", area.height()}});
    // The message above gives the tabs screen coordinates; the embedded windows are placed
    // relative to the home window, hence a second rectangle.
    const QRect inside = EmbeddedGeometry();
    for (const QPointer<QWindow>& window : qAsConst(m_embedded))
        if (window) window->setGeometry(inside);
}

void CTabMgr::syncPos() { SendToAll(Operator("move")); }

void CTabMgr::syncVisible() {
    if (m_view && !m_view->isVisible()) SendToAll(Operator("hide"));
}

void CTabMgr::syncWindowState(Qt::WindowState state) {
    const int prev = m_windowState;
    // Coming back from minimized, a window that was maximized before is maximized again. The slot
    // is disconnected meanwhile, because showMaximized changes the state and would call it again
    // while m_windowState still says minimized.
    if (prev == Qt::WindowMinimized && state != Qt::WindowMinimized && m_view && m_view->IsMaxBeforeMinimized()) {
        disconnect(m_view, &QWindow::windowStateChanged, this, &CTabMgr::syncWindowState);
        m_view->showMaximized();
        connect(m_view, &QWindow::windowStateChanged, this, &CTabMgr::syncWindowState);
    }
    if (state == Qt::WindowNoState && prev == Qt::WindowMinimized) Send(GetCurrentTab(), Operator("showNormal"));
    // Both earlier states count: after the restore above m_windowState can hold WindowNoState
    // although the window is maximized.
    if (state == Qt::WindowMinimized && (prev == Qt::WindowNoState || prev == Qt::WindowMaximized))
        SendToAll(Operator("showMinimized"));
    m_windowState = state;
}

void CTabMgr::syncClosing(bool bSaveProj) {
    // Keeps the ends that follow from being reported as unexpected. This slot does not wait for
    // the tabs; UnInit does.
    m_endingAll = true;
    SendToAll({{"operator", "mainQuit"}, {"bSaveProj", bSaveProj}});
    DetachWindows();
}

void CTabMgr::showMenu() { Send(GetCurrentTab(), Operator("showMenu")); }

void CTabMgr::hideMenu() { Send(GetCurrentTab(), Operator("hideMenu")); }

void CTabMgr::showHelp() { Send(GetCurrentTab(), Operator("showHelp")); }

void CTabMgr::onBeforeUpload(QString guid) {
    // A set, so a project announced twice counts once: guids A, A and B give 2, and the end of A
    // gives 1.
    m_uploadingProjects.insert(guid);
    emit uploadCountChanged(int(m_uploadingProjects.size()));
}

void CTabMgr::onAfterUpload(QString guid) {
    m_uploadingProjects.erase(guid);
    emit uploadCountChanged(int(m_uploadingProjects.size()));
}

}  // namespace HalvoEditor

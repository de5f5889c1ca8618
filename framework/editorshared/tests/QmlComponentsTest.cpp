// The QML component library as a user meets it: every type in a real window
// on a virtual X server, screenshots of each, clicks and keys synthesized.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "framework/editorshared/CommonPlugin.h"
#include "testing/XvfbServer.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"

// Lets a failed comparison print the text itself. It must stand in the global namespace, where
// QString lives, because the test framework finds it by argument-dependent lookup; inside the
// unnamed namespace below it would be missed.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// These two lists drive only the loading test. The on-screen test has a table of its own, so a new
// type needs an entry in both places.
const char* const basicTypes[] = {"EBusyIndicator", "EComboBox", "EDragArea",  "EImageBtn",  "EImgTextBtn",
                                  "EOpacityImg",    "EOpacityImgBtn", "EPopup", "EText",      "ETextArea",
                                  "ETextBtn",       "ETextField", "EToolTip",   "ETransArea", "ETree",
                                  "ETreeStyle"};
const char* const bizTypes[] = {"EActiveImageBtn", "EBtnField",     "EColorActiveBtn", "EDialog",      "EDialogTextBtn",
                                "EDialogTitle",    "EHoverField",   "EHoverImageBtn",  "EImageField",  "EImageWithTip",
                                "EMessageBox",     "EOColorImgBtn", "EOImgBtn",        "ERadioBtn",    "EScrollView",
                                "ESearchBox",      "ESearchList",   "ETextWithTip",    "ETipMsgBox"};

// Types the library's top module leaves to its BizComponent folder.
bool onlyInBizFolder(const QString& type) { return type == "EScrollView" || type == "ESearchList"; }

// The library's host: a virtual screen, the application and one engine with
// the context properties hosts provide.
struct Host {
    // Declared first so that it is destroyed last: the engine and the models go while the virtual
    // screen still runs.
    XvfbServer xvfb;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQmlPropertyMap> proInfoModel;
    std::unique_ptr<QQmlPropertyMap> globalEditColor;
    std::unique_ptr<QStandardItemModel> treeModel;
    QList<QQmlError> warnings;
};
// Set when the environment starts and null again after its end. The fixture uses it unchecked, so
// it can serve only while tests run, not during static initialization.
Host* host = nullptr;

// Builds the host once for the whole run, before the first test, and takes it down after the last.
// Tests therefore share one engine and its models, and a change made to a model would carry over
// into later tests.
class QmlScreen : public ::testing::Environment {
public:
    void SetUp() override {
        host = new Host;
        std::string reason;
        // A failure here leaves before the engine exists. The framework then runs no tests, so
        // none of them meets a half-built host.
        ASSERT_TRUE(qtTestAppOnXvfb(host->xvfb, reason)) << reason;
        EditorShared::CommonPlugin::init();
        host->engine = std::make_unique<QQmlEngine>();
        // Warnings are collected through the signal below instead of being printed, so the fixture
        // can report them together with their text.
        host->engine->setOutputWarningsToStandardError(false);
        QObject::connect(host->engine.get(), &QQmlEngine::warnings,
                         [](const QList<QQmlError>& warnings) { host->warnings += warnings; });
        host->proInfoModel = std::make_unique<QQmlPropertyMap>();
        // The rows the combo box offers. Its test relies on "First" being the initial choice and
        // on "Second" being there to pick.
        host->proInfoModel->insert("appList", QVariantList{QVariantMap{{"eleText", "First"}},
                                                           QVariantMap{{"eleText", "Second"}},
                                                           QVariantMap{{"eleText", "Third"}}});
        host->globalEditColor = std::make_unique<QQmlPropertyMap>();
        host->globalEditColor->insert("eGlobalBackGround", QColor("#282828"));
        host->treeModel = std::make_unique<QStandardItemModel>();
        // Makes the items' text available in QML under the role name "title", which is the role
        // the tree column in the on-screen cases asks for.
        host->treeModel->setItemRoleNames({{Qt::DisplayRole, "title"}});
        // A row with a child and a row without one, so the tree has both a branch and a leaf at
        // its top level. Each parent owns the rows appended to it.
        auto* floor = new QStandardItem("Floor 1");
        floor->appendRow(new QStandardItem("Room 101"));
        host->treeModel->appendRow(floor);
        host->treeModel->appendRow(new QStandardItem("Floor 2"));
        // The context doesn't own the objects it is given; the host keeps them alive for as long
        // as tests use the engine.
        QQmlContext* context = host->engine->rootContext();
        context->setContextProperty("proInfoModel", host->proInfoModel.get());
        context->setContextProperty("globalEditColor", host->globalEditColor.get());
        context->setContextProperty("treeModel", host->treeModel.get());
    }
    void TearDown() override {
        delete host;
        host = nullptr;
    }
};
// Registration happens during static initialization, before the tests start. The framework owns
// the environment and deletes it; the variable exists only to make the call run.
const auto* const screenEnvironment = ::testing::AddGlobalTestEnvironment(new QmlScreen);

// Puts each error on a line of its own, with its place in the document, for use in failure
// messages.
std::string describe(const QList<QQmlError>& errors) {
    std::string text;
    for (const QQmlError& error : errors) text += error.toString().toStdString() + "\n";
    return text;
}

// Any QML warning or Qt warning fails the test that caused it.
class QmlTest : public ::testing::Test {
protected:
    // The list belongs to the shared host, so whatever an earlier test left must go, or this test
    // would be blamed for it.
    void SetUp() override { host->warnings.clear(); }
    void TearDown() override {
        // The window goes first so that warnings raised while its objects are destroyed still
        // count. Objects marked with deleteLater() need the explicit call, since no event loop
        // runs here to delete them.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(host->warnings.isEmpty()) << describe(host->warnings);
        // Qt numbers debug 0, warning 1, critical 2, fatal 3 and info 4. Only debug messages
        // therefore pass this comparison, and an info message fails the test as well.
        for (const auto& message : messages.messages())
            EXPECT_LT(message.type, QtWarningMsg) << message.text.toStdString();
    }

    // Creates the object of a QML document; null, with a test failure, when it does not load.
    QObject* create(const QByteArray& document) {
        QQmlComponent component(host->engine.get());
        // The document comes from memory. The URL names no real file; it gives relative paths a
        // folder to resolve against and error messages a name to show.
        component.setData(document, QUrl::fromLocalFile(QDir::currentPath() + "/Case.qml"));
        // The object outlives the local component, and the caller owns it.
        QObject* object = component.create();
        EXPECT_TRUE(object) << describe(component.errors()) << document.toStdString();
        return object;
    }

    // Shows the items in a 240 x 160 window at the screen's top left corner.
    void show(const QByteArray& items) {
        // The library's top folder is imported without a prefix. The older controls and the
        // BizComponent folder get prefixes, so their names can't clash with it; a type found only
        // in that folder is written as Biz.EScrollView.
        const QByteArray document = "import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                                    "import QtQuick.Controls 1.4 as Controls1\n"
                                    "import \"qrc:/EditorShared/qmls\"\n"
                                    "import \"qrc:/EditorShared/qmls/BizComponent\" as Biz\n"
                                    "Window { x: 0; y: 0; width: 240; height: 160; color: \"black\"; visible: true\n" +
                                    items + "\n}\n";
        // The new window is created before the one it replaces is destroyed, so a test may call
        // this repeatedly. The assertions end only this method: after a failed load the caller
        // goes on with a null window.
        window.reset(qobject_cast<QQuickWindow*>(create(document)));
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Grabs the window's rectangle from the screen's root window instead of asking the window to
    // render itself, so the picture holds what the X server really shows. It is a single snapshot,
    // and callers wait for the content they expect.
    QImage screenshot() const {
        return window->screen()->grabWindow(0, window->x(), window->y(), window->width(), window->height()).toImage();
    }

    // The object of that name among the window's objects or, for items that
    // delegates made, among its items.
    template <class T = QObject>
    T* find(const char* name) const {
        const QString wanted = QString::fromLatin1(name);
        // Delegates' items hang in the tree of visual items and need not be QObject children of
        // the window, so a second search goes through the items. A name found in neither fails the
        // test and gives null.
        T* object = window->findChild<T*>(wanted);
        if (!object) object = qobject_cast<T*>(findItem(window->contentItem(), wanted));
        EXPECT_TRUE(object) << name;
        return object;
    }
    // Searches depth first, the item itself before its children, and returns the first match. An
    // item without the property reads as empty text, so an empty name would match the first
    // unnamed item.
    static QQuickItem* findItem(QQuickItem* item, const QString& name, const char* property = "objectName") {
        if (item->property(property).toString() == name) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = findItem(child, name, property)) return found;
        return nullptr;
    }
    // The centre of the item that shows the text.
    QPoint centreOfText(const QString& text) const {
        // The same search, but by what an item displays instead of by its name. The text must
        // match completely, and the first item in tree order wins if several show it.
        const QQuickItem* item = findItem(window->contentItem(), text, "text");
        EXPECT_TRUE(item) << text.toStdString();
        return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint() : QPoint();
    }

    // The centre of a named item in window coordinates.
    QPoint centre(const char* name) const {
        // Half of width and height is the middle in the item's own coordinates; mapping to the
        // scene adds the offsets of its parents. An unknown name has already failed the test and
        // gives the point 0, 0.
        const QQuickItem* item = find<QQuickItem>(name);
        return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint() : QPoint();
    }

    void click(QPoint at) { QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, at); }
    void hover(QPoint at) { QTest::mouseMove(window.get(), at); }
    // Sends each character as a press and a release to the window, so the text goes to whatever
    // item has the focus. Callers click a field first. Only ASCII characters can be sent this way.
    void typeText(const char* text) {
        for (const char* c = text; *c; ++c) QTest::keyClick(window.get(), *c);
    }

    // Needs an object of that name in the window.
    QVariant property(const char* object, const char* name) const { return find(object)->property(name); }

    // Declared before the window so that it outlives it and also captures the messages of the
    // window's destruction.
    QtMessageCapture messages;
    std::unique_ptr<QQuickWindow> window;
};

// Compares channel by channel and ignores alpha. With a tolerance of 6, #21be2b and #25be2b are
// near, as red differs by 4.
bool near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// One matching pixel is enough. An empty image holds nothing, so a grab that failed counts as not
// drawn yet.
bool holds(const QImage& image, QColor colour, int tolerance) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixelColor(x, y), colour, tolerance)) return true;
    return false;
}

using QmlLibrary = QmlTest;

TEST_F(QmlLibrary, EveryTypeLoadsWithoutAWarning) {
    QStringList types;
    for (const char* type : basicTypes) types << type;
    for (const char* type : bizTypes) types << type;
    // 16 basic and 19 business types; the number changes with the lists.
    ASSERT_EQ(types.size(), 35);
    for (const QString& type : types) {
        SCOPED_TRACE(type.toStdString());
        // The two types the top module lacks are imported from their own folder. The test creates
        // every other type through the top module, which thereby has to offer it.
        const QByteArray module = onlyInBizFolder(type) ? "qrc:/EditorShared/qmls/BizComponent" : "qrc:/EditorShared/qmls";
        // A style exists only as the style of its control.
        const QByteArray object = type == "ETreeStyle"
                                      ? "import QtQuick.Controls 1.4\nTreeView { style: ETreeStyle {} }\n"
                                      : type.toLatin1() + " {}\n";
        // The object is destroyed at the end of each turn. A load error is reported at once under
        // the type's name, while warnings gather in the host and are checked when the test ends.
        std::unique_ptr<QObject> created(create("import QtQuick 2.15\nimport \"" + module + "\"\n" + object));
    }
    // EConfig is used by its name without creating one, so its values are read through the
    // properties of a small object. Declaring one property as a color lets the result compare as a
    // QColor, whatever notation the library uses.
    std::unique_ptr<QObject> config(create("import QtQuick 2.15\nimport \"qrc:/EditorShared/qmls\"\n"
                                           "QtObject { property color dialog: EConfig.eDialogBorder;"
                                           " property string font: EConfig.fontFamily }\n"));
    ASSERT_TRUE(config);
    EXPECT_EQ(config->property("dialog").value<QColor>(), QColor("#1473e6"));
    EXPECT_EQ(config->property("font").toString(), QString::fromUtf8("微软雅黑"));
}

// Each type in a window, photographed from the screen into qml_screens/; the
// picture holds the colour the type draws with.
TEST_F(QmlLibrary, EveryTypeIsShownOnScreen) {
    // One type, the QML that puts it into the window, and the colour to look for in the picture.
    struct Case {
        const char* type;
        const char* items;
        const char* colour;  // null: the type draws nothing of its own
    };
    // The window is black, so even the darkest colour here, #282828, is 40 away from it in each
    // channel, well beyond the tolerance of 6. Where a popup or tool tip could hardly be told from
    // other content it gets a magenta background. The scroll view's #282828 is the value the host
    // supplies as eGlobalBackGround. Colours as close as #282828 and #2a2a2a count as the same.
    const Case cases[] = {
        {"EBusyIndicator", "EBusyIndicator { running: true }", "#21be2b"},
        {"EComboBox", "EComboBox { x: 10; y: 10; width: 150 }", "#535353"},
        {"EDragArea", "EDragArea { anchors.fill: parent }", nullptr},
        {"EImageBtn", "EImageBtn { imageSource: 'qrc:/EditorShared/images/head_title_ic_hover.png' }", "#1682f6"},
        {"EImgTextBtn", "EImgTextBtn { x: 10; y: 10; text: 'Search';"
                        " imageSource: 'qrc:/EditorShared/images/bar_ic_seach.png' }", "#535353"},
        {"EOpacityImg", "EOpacityImg { imageSource: 'qrc:/EditorShared/images/logo.ico'; imageColor: 'red' }",
         "#ff0000"},
        {"EOpacityImgBtn", "EOpacityImgBtn { imageSource: 'qrc:/EditorShared/images/logo.ico'; imageColor: 'lime' }",
         "#00ff00"},
        {"EPopup", "EPopup { visible: true; width: 100; height: 60;"
                   " background: Rectangle { color: '#ff00ff' } }", "#ff00ff"},
        {"EText", "EText { x: 10; y: 10; text: 'Text of the editor'; font.pixelSize: 24 }", "#dddddd"},
        {"ETextArea", "ETextArea { x: 10; y: 10; text: 'area' }", "#333537"},
        {"ETextBtn", "ETextBtn { x: 10; y: 10; text: 'BUTTON'; textSize: 24 }", "#dddddd"},
        {"ETextField", "ETextField { x: 10; y: 10; text: 'field' }", "#2a2a2a"},
        {"EToolTip", "EToolTip { visible: true; text: 'tip'; background: Rectangle { color: '#ff00ff' } }",
         "#ff00ff"},
        {"ETransArea", "ETransArea {}", nullptr},
        {"ETree", "ETree { anchors.fill: parent; model: treeModel }", "#535353"},
        {"ETreeStyle", "Controls1.TreeView { anchors.fill: parent; model: treeModel; style: ETreeStyle {}"
                       " Controls1.TableViewColumn { role: 'title' } }", "#535353"},
        {"EActiveImageBtn", "EActiveImageBtn { isActived: true;"
                            " activedImg: 'qrc:/EditorShared/images/head_title_ic_selected.png' }", "#1473e6"},
        {"EBtnField", "EBtnField { x: 10; y: 10; width: 160; height: 36 }", "#2a2a2a"},
        {"EColorActiveBtn", "EColorActiveBtn { width: 40; height: 40; isActived: true;"
                            " imageSource: 'qrc:/EditorShared/images/logo.ico' }", "#666666"},
        {"EDialog", "EDialog { visible: true; width: 120; height: 80 }", "#323232"},
        {"EDialogTextBtn", "EDialogTextBtn { x: 10; y: 10; width: 62; height: 32; text: '确定' }", "#323232"},
        {"EDialogTitle", "EDialogTitle { width: 200; title: 'Title' }", "#ffffff"},
        {"EHoverField", "EHoverField { x: 10; y: 10; text: 'hover' }", "#2a2a2a"},
        {"EHoverImageBtn", "EHoverImageBtn { img: 'qrc:/EditorShared/images/head_title_ic_hover.png' }", "#1682f6"},
        {"EImageField", "EImageField { x: 10; y: 10; img: 'qrc:/EditorShared/images/pop_box_ic_file.png' }",
         "#2a2a2a"},
        {"EImageWithTip", "EImageWithTip { source: 'qrc:/EditorShared/images/head_title_ic_hover.png' }", "#1682f6"},
        {"EMessageBox", "EMessageBox { visible: true; width: 230; height: 150; title: '提示'; text: 'Message' }", "#323232"},
        {"EOColorImgBtn", "EOColorImgBtn { width: 40; height: 40; imageSource: 'qrc:/EditorShared/images/logo.ico' }",
         "#454545"},
        {"EOImgBtn", "EOImgBtn { width: 40; height: 40; imageSource: 'qrc:/EditorShared/images/logo.ico' }",
         "#d8d8d8"},
        {"ERadioBtn", "ERadioBtn { text: 'radio'; checked: true }", "#1473e6"},
        {"EScrollView", "Biz.EScrollView { width: 120; height: 100;"
                        " Rectangle { width: 60; height: 300; color: '#ff8800' } }", "#282828"},
        {"ESearchBox", "ESearchBox { x: 10; y: 10 }", "#2a2a2a"},
        {"ESearchList", "Biz.ESearchList { anchors.fill: parent; sourceModel: ['a', 'b'];"
                        " itemDelegate: Rectangle { width: 100; height: 20; color: '#00ffff' } }", "#00ffff"},
        {"ETextWithTip", "ETextWithTip { x: 10; y: 10; text: 'With a tip'; font.pixelSize: 24 }", "#dddddd"},
        {"ETipMsgBox", "ETipMsgBox { visible: true; width: 230; height: 150; title: '提示'; text: 'Question' }", "#323232"},
    };
    // Saving doesn't create folders, so this one has to exist beforehand. The path is relative to
    // the working directory, and an existing folder is left as it is.
    QDir().mkpath("qml_screens");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        show(c.items);
        // A failed show() returns here without a window, and a screenshot would need one. The
        // remaining types still get their turn.
        if (!window) continue;
        QImage shot;
        // Drawing may finish after the window is exposed, so new pictures are taken until the
        // colour appears. The picture is kept outside the lambda: the last one is saved below even
        // if the colour never came, which shows what was there instead. Without a colour the first
        // picture will do.
        const bool drawn = waitUntil([&] {
            shot = screenshot();
            return !c.colour || holds(shot, QColor(c.colour), 6);
        });
        EXPECT_TRUE(drawn) << "no " << (c.colour ? c.colour : "");
        shot.save(QString("qml_screens/%1.png").arg(c.type));
    }
}

TEST_F(QmlTest, ButtonsReportClicksAndDoubleClicks) {
    // The signals are given by their signatures, because the types name them differently and one
    // of them passes an argument. A null double click means that only the single click is tested.
    struct Case {
        const char* items;
        const char* click;  // the signal of a single click
        const char* doubleClick;
    };
    const Case cases[] = {
        {"EImageBtn { objectName: 'target'; width: 30; height: 30 }", SIGNAL(click()), SIGNAL(doubleClicked())},
        {"EOpacityImgBtn { objectName: 'target'; width: 30; height: 30 }", SIGNAL(click()), SIGNAL(doubleClicked())},
        {"ETextBtn { objectName: 'target'; text: 'OK' }", SIGNAL(click()), SIGNAL(doubleClicked())},
        {"EImgTextBtn { objectName: 'target'; text: 'OK' }", SIGNAL(click()), nullptr},
        {"EDialogTextBtn { objectName: 'target'; text: 'OK' }", SIGNAL(click()), SIGNAL(doubleClicked())},
        {"EActiveImageBtn { objectName: 'target'; width: 30; height: 30 }", SIGNAL(click()), nullptr},
        {"EHoverImageBtn { objectName: 'target'; width: 30; height: 30 }", SIGNAL(click()), nullptr},
        {"EColorActiveBtn { objectName: 'target'; width: 30; height: 30 }", SIGNAL(click()), nullptr},
        {"EOColorImgBtn { objectName: 'target'; width: 30; height: 30 }", SIGNAL(click()), nullptr},
        {"EOImgBtn { objectName: 'target'; width: 30; height: 30 }", SIGNAL(click()), nullptr},
        {"EImageWithTip { objectName: 'target'; width: 30; height: 30 }", SIGNAL(clicked()), SIGNAL(doubleClicked())},
        {"ETextWithTip { objectName: 'target'; text: 'Some text' }", SIGNAL(clicked(QVariant)),
         SIGNAL(doubleClicked())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        // The wrapping item fills the window and gives the button a plain parent.
        show(QByteArray("Item { anchors.fill: parent; ") + c.items + " }");
        QObject* target = find("target");
        ASSERT_TRUE(target);
        // The spy must exist before the click, as it records only what is emitted after its
        // creation.
        QSignalSpy clicks(target, c.click);
        click(centre("target"));
        EXPECT_EQ(clicks.count(), 1);
        if (!c.doubleClick) continue;
        // A new spy counts the double click alone. The first one isn't asked again, because a
        // double click contains ordinary presses and releases that may add to its count.
        QSignalSpy doubleClicks(target, c.doubleClick);
        QTest::mouseDClick(window.get(), Qt::LeftButton, Qt::NoModifier, centre("target"));
        EXPECT_EQ(doubleClicks.count(), 1);
    }
}

TEST_F(QmlTest, ImagesFollowPointerAndActivity) {
    // Four different pictures, one for each state, so that the URL alone tells which state the
    // button is in.
    const QUrl normal("qrc:/EditorShared/images/head_title_ic_close.png");
    const QUrl hovered("qrc:/EditorShared/images/head_title_ic_hover.png");
    const QUrl selected("qrc:/EditorShared/images/head_title_ic_selected.png");
    const QUrl disabled("qrc:/EditorShared/images/danxuan.png");
    show("EActiveImageBtn { objectName: 'active'; width: 30; height: 30;"
         " activedImg: 'qrc:/EditorShared/images/head_title_ic_selected.png';"
         " hoveredImg: 'qrc:/EditorShared/images/head_title_ic_hover.png';"
         " inActivedImg: 'qrc:/EditorShared/images/head_title_ic_close.png' }\n"
         "EHoverImageBtn { objectName: 'hover'; x: 100; width: 30; height: 30;"
         " img: 'qrc:/EditorShared/images/head_title_ic_close.png';"
         " hoveredImg: 'qrc:/EditorShared/images/head_title_ic_hover.png';"
         " selectedImg: 'qrc:/EditorShared/images/head_title_ic_selected.png';"
         " disabledImg: 'qrc:/EditorShared/images/danxuan.png' }");
    EXPECT_EQ(property("active", "imageSource").toUrl(), normal);
    // The hovered picture is waited for. The pointer then stays where it is, so the next check
    // shows that being active outweighs being hovered.
    hover(centre("active"));
    EXPECT_TRUE(waitUntil([&] { return property("active", "imageSource").toUrl() == hovered; }));
    find("active")->setProperty("isActived", true);
    EXPECT_EQ(property("active", "imageSource").toUrl(), selected);

    hover(centre("hover"));
    EXPECT_TRUE(waitUntil([&] { return property("hover", "imageSource").toUrl() == hovered; }));
    // The picture is read between press and release, as the pressed state lasts only that long.
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, centre("hover"));
    EXPECT_EQ(property("hover", "imageSource").toUrl(), selected);
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, centre("hover"));
    // The pointer still rests on the button, so the disabled picture must win over the hovered
    // one.
    find("hover")->setProperty("enabled", false);
    EXPECT_EQ(property("hover", "imageSource").toUrl(), disabled);
}

TEST_F(QmlTest, ToolTipAppearsWhileTheButtonIsHovered) {
    show("EImageBtn { objectName: 'button'; x: 20; y: 20; width: 30; height: 30; tipText: 'Close' }");
    // A tool tip is an object but not a visual item, so it is sought among the button's direct
    // children and not in the item tree. It is recognized by class name, since Qt keeps that class
    // private.
    const auto tipShown = [&] {
        for (QObject* child : find("button")->children())
            if (child->inherits("QQuickToolTip") && child->property("visible").toBool()) return true;
        return false;
    };
    // Without this check, a tip that is visible from the start would pass the next one.
    EXPECT_FALSE(tipShown());
    hover(centre("button"));
    EXPECT_TRUE(waitUntil(tipShown));
    // The button covers 20 to 50 in both directions; this point is outside it but still within the
    // 240 x 160 window.
    hover(QPoint(200, 150));
    EXPECT_TRUE(waitUntil([&] { return !tipShown(); }));
}

TEST_F(QmlTest, FieldsTakeTypedText) {
    for (const char* type : {"ETextField", "EHoverField", "ETextArea", "EBtnField", "EImageField"}) {
        SCOPED_TRACE(type);
        show(QByteArray(type) + " { objectName: 'field'; x: 10; y: 10; width: 180 }");
        // The click gives the field the focus. The field reaches from x 10 to 190, so its centre
        // is at 100 and the click lands at 60, away from the button that a field such as EBtnField
        // has near its right end.
        click(centre("field") - QPoint(40, 0));
        typeText("typed 12");
        EXPECT_EQ(property("field", "text").toString(), "typed 12");
    }
}

TEST_F(QmlTest, SearchBoxReportsTheEndOfEditing) {
    show("ESearchBox { objectName: 'box'; x: 10; y: 10 }");
    QSignalSpy finished(find("box"), SIGNAL(editFinished()));
    // The box exposes its inner input as an object, and the placeholder is read from there.
    EXPECT_EQ(find("box")->property("field").value<QObject*>()->property("placeholderText").toString(),
              QString::fromUtf8("请输入关键字"));
    click(centre("box"));
    typeText("tower");
    // The spy has been recording since before the typing, so a total of one means that Return
    // ended the editing and the five letters reported nothing.
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(property("box", "text").toString(), "tower");
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(QmlTest, FieldButtonReportsItsClick) {
    show("EBtnField { objectName: 'field'; x: 10; y: 10; width: 180; height: 40 }");
    QSignalSpy clicks(find("field"), SIGNAL(btnClick()));
    // The field's right edge is at 10 + 180 = 190; 20 less gives x 170, on the button. The field
    // starts at y 10 and is 40 high, so y 30 is its middle.
    click(QPoint(10 + 180 - 10 - 10, 30));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(QmlTest, DragAreaReportsTheOffsetFromThePressUnlessMasked) {
    show("EDragArea { objectName: 'drag'; anchors.fill: parent }");
    QSignalSpy moves(find("drag"), SIGNAL(move(double, double)));
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseMove(window.get(), QPoint(70, 60));
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(70, 60));
    // A drag may be reported in several steps, so at least one is asked for and the last is
    // compared. From 50, 50 to 70, 60 the offset is 20, 10.
    ASSERT_GE(moves.count(), 1);
    EXPECT_EQ(moves.last().at(0).toDouble(), 20);
    EXPECT_EQ(moves.last().at(1).toDouble(), 10);

    find("drag")->setProperty("mask", true);
    // Forgets the first drag, so that the same gesture under the mask must count from zero.
    moves.clear();
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseMove(window.get(), QPoint(70, 60));
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(70, 60));
    EXPECT_EQ(moves.count(), 0);
}

TEST_F(QmlTest, TransparentAreaPassesClicksToTheItemsBeneath) {
    show("Rectangle { anchors.fill: parent; property int clicks: 0; objectName: 'below'\n"
         "  MouseArea { anchors.fill: parent; onClicked: parent.clicks++ }\n"
         "  ETransArea { objectName: 'over' } }");
    // The upper area has no size of its own in this document, so seeing the pointer at this point
    // also shows that it reaches there. It must notice the pointer and yet let the following click
    // through to the area below it.
    hover(QPoint(100, 80));
    EXPECT_TRUE(waitUntil([&] { return property("over", "containsMouse").toBool(); }));
    click(QPoint(100, 80));
    EXPECT_EQ(property("below", "clicks").toInt(), 1);
}

TEST_F(QmlTest, MessageBoxClosesBeforeItReportsAndHidesAnEmptyCancel) {
    show("EMessageBox { objectName: 'box'; visible: true; text: 'Delete?' }");
    QObject* box = find("box");
    QSignalSpy yes(box, SIGNAL(yesClick()));
    // Both buttons are checked with the texts the box has by default, before anything is set.
    EXPECT_TRUE(property("noButton", "visible").toBool());
    EXPECT_EQ(property("yesButton", "text").toString(), QString::fromUtf8("确定"));
    click(centre("yesButton"));
    EXPECT_EQ(yes.count(), 1);
    EXPECT_FALSE(box->property("visible").toBool());

    // The box is opened again before the button is checked. An item inside something hidden reads
    // as invisible anyway, so on a closed box the check would prove nothing about the empty text.
    box->setProperty("noText", "");
    box->setProperty("visible", true);
    EXPECT_FALSE(property("noButton", "visible").toBool());
}

TEST_F(QmlTest, MessageBoxCancelAndTitleDrag) {
    show("EMessageBox { objectName: 'box'; visible: true }");
    QObject* box = find("box");
    QSignalSpy no(box, SIGNAL(noClick()));
    // The title bar is the box's top 30 pixels; its left part drags.
    const QPointF topLeft(box->property("x").toReal(), box->property("y").toReal());
    // 40 pixels from the left and 15 down, half of the title bar's 30.
    const QPoint grip = (topLeft + QPointF(40, 15)).toPoint();
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(window.get(), grip + QPoint(15, 5));
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, grip + QPoint(15, 5));
    // Only the direction of the move is checked, not its distance.
    EXPECT_GT(box->property("x").toReal(), topLeft.x());
    // The button's centre is worked out after the drag, because the button has moved along with
    // the box.
    click(centre("noButton"));
    EXPECT_EQ(no.count(), 1);
    EXPECT_FALSE(box->property("visible").toBool());
}

TEST_F(QmlTest, TipMessageBoxAnswersEachWayAndItsCloseButtonCancels) {
    struct Case {
        const char* button;  // null: the title's close button
        const char* signal;
    };
    // The last two cases expect the same signal: the title's close button and the cancel button
    // give one answer.
    const Case cases[] = {{"yesButton", SIGNAL(yesClick())}, {"noButton", SIGNAL(noClick())},
                          {"cancleButton", SIGNAL(cancleClick())}, {nullptr, SIGNAL(cancleClick())}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button ? c.button : "close");
        // Each answer closes the box, so every case gets a new one.
        show("ETipMsgBox { objectName: 'box'; visible: true }");
        QObject* box = find("box");
        QSignalSpy answer(box, c.signal);
        const QPointF topRight(box->property("x").toReal() + box->property("width").toReal(),
                               box->property("y").toReal());
        // The close button has no name to look up, so it is reached by position: 14 pixels left of
        // the box's right edge and 15 below its top, the middle of the title bar.
        click(c.button ? centre(c.button) : (topRight + QPointF(-14, 15)).toPoint());
        EXPECT_EQ(answer.count(), 1);
        EXPECT_FALSE(box->property("visible").toBool());
    }
}

TEST_F(QmlTest, RadioButtonIsCheckedByAClick) {
    show("ERadioBtn { objectName: 'radio'; text: 'Option' }");
    // Checked beforehand, so that the click must be what changes the state.
    EXPECT_FALSE(property("radio", "checked").toBool());
    click(centre("radio"));
    EXPECT_TRUE(property("radio", "checked").toBool());
}

TEST_F(QmlTest, ComboBoxListsTheHostModelAndTakesAChoice) {
    show("EComboBox { objectName: 'combo'; x: 10; y: 10; width: 150; popHeigh: 120 }");
    // The document sets no model, so this text comes from the first row of the host's appList.
    EXPECT_EQ(property("combo", "currentText").toString(), "First");
    click(centre("combo"));
    // The popup isn't reached by name but through the combo box's own property.
    QObject* popup = find("combo")->property("popup").value<QObject*>();
    ASSERT_TRUE(popup);
    // A popup counts as opened once its opening transition has ended, so the rows have reached
    // their final place before one of them is clicked.
    EXPECT_TRUE(waitUntil([&] { return popup->property("opened").toBool(); }));
    // The choice differs from the current text on purpose: "First" also stands in the combo box
    // itself, and the search by text might find that instead of the row.
    click(centreOfText("Second"));
    EXPECT_TRUE(waitUntil([&] { return !popup->property("visible").toBool(); }));
    EXPECT_EQ(property("combo", "currentText").toString(), "Second");
}

TEST_F(QmlTest, SearchListShowsTheItemsContainingTheSearchText) {
    show("Biz.ESearchList { objectName: 'list'; anchors.fill: parent; sourceModel: ListModel {\n"
         "    ListElement { display: 'Apple' } ListElement { display: 'Banana' } ListElement { display: 'Cabbage' } }\n"
         "  itemDelegate: Text { text: display; color: 'white' } }");
    QObject* list = find("list");
    EXPECT_EQ(list->property("count").toInt(), 3);
    // The search ignores case: "B" matches the capital in Banana and the small letters in Cabbage,
    // while Apple has none, which leaves two.
    list->setProperty("searchText", "B");
    EXPECT_EQ(list->property("count").toInt(), 2);
    list->setProperty("searchText", "nana");
    EXPECT_EQ(list->property("count").toInt(), 1);
    // An empty search text lifts the filter, and all three items return.
    list->setProperty("searchText", "");
    EXPECT_EQ(list->property("count").toInt(), 3);
}

// WCAG's contrast ratio of two colours, 1 to 21.
double contrast(QColor a, QColor b) {
    // Each channel is turned from its stored value into linear light and weighted by how bright it
    // appears. The weights add up to 1, so black gives 0 and white 1.
    const auto luminance = [](QColor c) {
        const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments doesn't matter. White on black
    // gives 1.05 / 0.05 = 21, and two equal colours give 1. For #dddddd on #323232 it is about
    // 9.4.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(QmlTest, TheLibrarysTextReadsOnAPopup) {
    show("EPopup { visible: true; width: 200; height: 100; EText { objectName: 'text'; text: 'Popup text' } }\n"
         "EText { objectName: 'sample'; visible: false }");
    // Read from a second text of the same type that stays hidden, as only its colour is wanted.
    const QColor text = property("sample", "color").value<QColor>();
    QImage shot;
    // The popup's own colour at its corner, once it is drawn over the black window.
    ASSERT_TRUE(waitUntil([&] {
        shot = screenshot();
        return shot.pixelColor(22, 32) != QColor(Qt::black);
    }));
    // Taken from the picture that ended the wait. The 4.5 below is the least contrast WCAG's level
    // AA asks of text in normal size.
    const QColor background = shot.pixelColor(22, 32);
    EXPECT_GE(contrast(text, background), 4.5) << text.name().toStdString() << " on "
                                                << background.name().toStdString();
}

// The library loaded from its source folder, as a QML tool would, by an
// engine without the host's context properties.
TEST(QmlFolder, TheLibraryFromItsFolderShowsItsImagesAndNeedsNoHostColours) {
    // An engine of its own, without the host's context properties, so any binding that can't do
    // without them ends up as a warning in the list checked at the end. The application itself
    // still comes from the shared environment.
    QQmlEngine engine;
    engine.setOutputWarningsToStandardError(false);
    QList<QQmlError> warnings;
    QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& more) { warnings += more; });
    // The folder as a file URL, which the imports need if the types are to be read from disk and
    // not from the resources.
    const QByteArray folder = QUrl::fromLocalFile(ZK_QML_FOLDER).toString().toUtf8();
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\nimport \"" + folder +
                          "\"\nimport \"" + folder + "/BizComponent\" as Biz\n"
                          "Window { width: 240; height: 400; visible: true\n"
                          "  Column { ESearchBox {} ERadioBtn { text: 'radio' } EBtnField { width: 160; height: 36 }\n"
                          "    EComboBox { width: 150 } EDialogTitle { width: 200; title: 'Title' }\n"
                          "    Biz.EScrollView { width: 120; height: 60 } } }\n",
                      QUrl::fromLocalFile(QDir::currentPath() + "/Folder.qml"));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_TRUE(window) << describe(component.errors());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    std::vector<QQuickItem*> images;
    // A std::function, because the lambda has to call itself to descend through the item tree.
    const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        // Recognized by class name, as Qt keeps the class private. Images without a source are
        // left out, since they have nothing to load.
        if (item->inherits("QQuickImage") && !item->property("source").toUrl().isEmpty()) images.push_back(item);
        for (QQuickItem* child : item->childItems()) collect(child);
    };
    collect(window->contentItem());
    // Keeps the loop below from passing with few or no images to check.
    EXPECT_GE(images.size(), 5u);
    for (QQuickItem* image : images) {
        const QUrl source = image->property("source").toUrl();
        SCOPED_TRACE(source.toString().toStdString());
        EXPECT_TRUE(source.isLocalFile()) << "an image of the folder, not of the resources";
        // Status 1 is Image.Ready. Loading may still be going on, so the state is waited for; a
        // file that can't be found never gets there.
        EXPECT_TRUE(waitUntil([&] { return image->property("status").toInt() == 1; })) << "the image is ready";
    }
    // The window goes before the check, so warnings raised during its destruction count too. The
    // collected image pointers are invalid from here on.
    window.reset();
    EXPECT_TRUE(warnings.isEmpty()) << describe(warnings);
}

}  // namespace

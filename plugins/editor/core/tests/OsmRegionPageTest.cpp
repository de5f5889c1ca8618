// The OpenStreetMap region page of the editor, a local file in a Qt WebEngine
// view of the editor's page: centred on the project, drawn, and handing the
// query service's answer for the region around the centre to the OSM import.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QResource>
#include <QScreen>
#include <QTest>
#include <QUrlQuery>

#include <filesystem>
#include <memory>

#include "framework/editorshared/CommonPlugin.h"
#include "plugins/editor/core/COSMController.h"
#include "plugins/editor/core/tests/EditorTestApp.h"
#include "testing/TempDir.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"
#include "testing/qt/ScriptedHttpServer.h"
#include "testing/qt/SoftwareWebEngine.h"

namespace {

// Upper bound for each of the test's three waits: the page's title, the drawn square and the
// imported answer.
constexpr int kPageTimeoutMs = 60000;

// Qt WebEngine's QML view shares OpenGL contexts, which is settled before the
// program's application exists.
[[maybe_unused]] const bool sharedContexts = [] {
    // Initialising a constant at namespace scope runs this before main, and so before a test can
    // create the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// The OSM import as the page meets it.
class ImportRecorder : public QObject {
    Q_OBJECT

public:
    // Invokable, so the page's QML can call it by name. Every call appends an entry, which makes a
    // region handed over twice visible to the test.
    Q_INVOKABLE void exportOSMRegion(QVariant region) { regions << region.toString(); }
    QStringList regions;
};

QQuickItem* FindItem(QQuickItem* item, const QString& name) {
    // Depth first along the visual tree, the item itself included. This also reaches items whose
    // QObject parent lies elsewhere, which findChild would miss.
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = FindItem(child, name)) return found;
    return nullptr;
}

class OsmRegionPage : public ::testing::Test {
protected:
    // The web profile's files in a folder of the test; the editor's QML components.
    static void SetUpTestSuite() {
        // Static, so the folder outlives this function: the environment variables set below go on
        // pointing into it for the rest of the process.
        static TempDir home("osm-page");
        for (const char* folder : {"cache", "data", "runtime"})
            std::filesystem::create_directories(home.path() / folder);
        // Replaces the permissions with the owner's alone, which the XDG rules demand of a runtime
        // directory.
        std::filesystem::permissions(home.path() / "runtime", std::filesystem::perms::owner_all);
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString((home.path() / "cache").string()));
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((home.path() / "data").string()));
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString((home.path() / "runtime").string()));
        useSoftwareWebEngine();
        std::string failure;
        // Reports nothing here; SetUp asks for the application again and fails each test with the
        // reason.
        if (!editorTestApp(failure)) return;
        // The static constant limits this to once per process, even if the suite is run
        // repeatedly.
        static const bool registered = [] {
            EditorShared::CommonPlugin::init();
            return QResource::registerResource(QStringLiteral(ZK_EDITOR_RCC));
        }();
        (void)registered;
    }
    void SetUp() override {
        std::string failure;
        ASSERT_TRUE(editorTestApp(failure)) << failure;
        view = std::make_unique<QQuickView>();
        view->engine()->setOutputWarningsToStandardError(false);
        // Connected before the source is set, so warnings from loading the page are collected too;
        // TearDown turns each one into a failure.
        QObject::connect(view->engine(), &QQmlEngine::warnings,
                         [this](const QList<QQmlError>& list) { warnings += list; });
        view->rootContext()->setContextProperty("recorder", &recorder);
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(680, 560);
        view->setSource(QUrl("qrc:/EditorAddin/qmls/OsmWebPage.qml"));
        ASSERT_EQ(view->status(), QQuickView::Ready);
        page = view->rootObject();
        // Wrapped explicitly as a QObject pointer, because deduction would store the recorder's
        // own class type in the variant.
        page->setProperty("osmControl", QVariant::fromValue<QObject*>(&recorder));
        page->setVisible(true);
        view->show();
    }
    void TearDown() override {
        // The view goes first, while the recorder its page refers to still exists. Sending the
        // deferred deletions then lets late destructors run before the warnings and messages are
        // judged.
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QQmlError& warning : warnings) ADD_FAILURE() << warning.toString().toStdString();
        for (const auto& message : messages.messages())
            EXPECT_TRUE(message.type == QtDebugMsg || message.type == QtInfoMsg) << message.text.toStdString();
    }
    void click(const QString& name) {
        // A missing item ends this helper but not the calling test, which would then run into its
        // next wait.
        QQuickItem* item = FindItem(page, name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier,
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    QString title() const { return page->property("pageTitle").toString(); }

    // Members are destroyed in reverse order, so the message capture starts before the others and
    // outlasts them.
    QtMessageCapture messages;
    QList<QQmlError> warnings;
    ImportRecorder recorder;
    std::unique_ptr<QQuickView> view;
    // Belongs to the view and is valid from SetUp until TearDown resets it.
    QQuickItem* page = nullptr;
};

}  // namespace

TEST_F(OsmRegionPage, ShowsTheRegionAroundTheCentreAndHandsTheServicesAnswerToTheImport) {
    const QByteArray answer = R"({"version":0.6,"elements":[{"type":"node","id":1,"lat":31.2,"lon":121.5}]})";
    ScriptedHttpServer overpass;
    ASSERT_TRUE(overpass.isListening());
    // The page is a local file and the server another origin, so without the allow-origin header
    // the browser would withhold the answer from the page's script.
    overpass.setResponse("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nAccess-Control-Allow-Origin: *\r\n"
                         "Content-Length: " + QByteArray::number(answer.size()) + "\r\nConnection: close\r\n\r\n" +
                         answer);
    QUrl url = Terrix::COSMController::regionPageUrl(ZKIM::GeometryPrimitiveResource::CZKIMPosition(121.5, 31.2, 0));
    ASSERT_TRUE(QFile::exists(url.toLocalFile())) << url.toLocalFile().toStdString();
    QUrlQuery query(url);
    // Added to the query that already holds the map centre, and points the page's request at the
    // local server.
    query.addQueryItem("overpass", overpass.url() + "/api/interpreter");
    url.setQuery(query);
    page->setProperty("url", url);
    ASSERT_TRUE(waitUntil([&] { return title() == "OSM 区域 31.20000000,121.50000000"; }, kPageTimeoutMs))
        << title().toStdString();

    // The region's square is drawn in the editor's blue.
    QQuickItem* web = FindItem(page, "osmWebView");
    ASSERT_NE(web, nullptr);
    // Scene coordinates are used directly as pixels of the grabbed window, which presumes a device
    // pixel ratio of 1.
    const QRect area = QRectF(web->mapToScene(QPointF(0, 0)), QSizeF(web->width(), web->height())).toRect();
    const auto drawn = [&] {
        // Takes a new picture on every attempt, since the page draws in its own time. One pixel of
        // exactly this colour suffices; blended edge pixels do not count.
        const QImage shot = view->screen()->grabWindow(view->winId()).toImage();
        for (int y = area.top(); y < area.bottom(); ++y)
            for (int x = area.left(); x < area.right(); ++x)
                if (shot.pixelColor(x, y) == QColor("#1473e6")) return true;
        return false;
    };
    EXPECT_TRUE(waitUntil(drawn, kPageTimeoutMs));

    click("osmWebImport");
    ASSERT_TRUE(waitUntil([&] { return !recorder.regions.isEmpty(); }, kPageTimeoutMs));
    // Compared as text with the served bytes, so the page must pass the answer on unchanged, not
    // parsed and written anew.
    EXPECT_EQ(recorder.regions, QStringList{QString::fromUtf8(answer)});
    ASSERT_EQ(overpass.requests().size(), 1);
    const QByteArray body = QByteArray::fromPercentEncoding(overpass.requests().front().body);
    EXPECT_TRUE(body.startsWith("data=[out:json]")) << body.toStdString();
    // The box is south, west, north, east. Latitude 31.2 ± 0.0044916° is about 500 m each way; the
    // longitude's half width is that divided by cos 31.2°, 0.005251°, which makes a square of 1 km
    // a side.
    EXPECT_TRUE(body.contains("way[\"building\"](31.1955084,121.4947490,31.2044916,121.5052510)")) << body.toStdString();
    EXPECT_FALSE(page->isVisible()) << "the page closes once its region went to the import";
}

#include "OsmRegionPageTest.moc"

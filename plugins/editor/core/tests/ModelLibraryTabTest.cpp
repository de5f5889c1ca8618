// The model library panel against the service's library of 65 templates:
// the catalogue's pages with thumbnails, paging and search, the download of a template
// with its progress and its import into the tab's project, an archive that
// climbs out of its folder, and the local templates beside the program that
// every project receives once, also while the service is down.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScreen>
#include <QSignalSpy>

#include <memory>
#include <string>
#include <vector>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/model/CZKDBMod.h"
#include "framework/kernel/IFramework.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "platform/zipworks/tests/RawZipWriter.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/editor/core/CCloudModelCtrl.h"
#include "plugins/editor/core/CModelInfo.h"
#include "plugins/editor/core/CViewControllerMgr.h"
#include "plugins/editor/core/tests/ContentTab.h"
#include "testing/TempDir.h"
#include "testing/qt/QtTestApp.h"

namespace {

using Terrix::CModelInfo;

// A ceiling for one wait, not a delay: a wait ends once its condition holds, so the full minute
// passes only when something has failed.
constexpr int kLibraryTimeoutMs = 60000;
// With Box and Escape this makes 65 templates, and the literals in the tests follow from it:
// service pages of 30, 30 and 5, eleven panel pages of six (10 * 6 + 5), and the counts 1 / 64 and
// later 2 / 63. Changing it means changing those too.
constexpr int kFillers = 63;
const QColor kThumbnailColour(220, 30, 40);

// The fixture files of the service's seed, and the program's library folders, gone at the end.
struct LibraryFolders {
    // The seed names archives and the thumbnail by their paths in here, so the directory has to
    // last until the last download.
    TempDir files{"zk-model-library"};
    QString appDir;
    // Works from the stored appDir and not from QCoreApplication, because a global is destroyed at
    // program exit, when the application object may be gone. appDir must be set by then, which
    // LayModelLibrary does right after construction.
    ~LibraryFolders() {
        QDir(appDir + "/CloudModelTemplate").removeRecursively();
        QDir(appDir + "/localModelTemplate").removeRecursively();
    }
};
std::unique_ptr<LibraryFolders> folders;

// A file that cannot be opened and an empty file both give an empty string; LayModelLibrary treats
// either as a failure.
std::string readFile(const char* path) {
    QFile file(QString::fromUtf8(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The image is one flat colour, so a test may sample its centre without caring about scaling.
// False means that the folder or the file could not be written.
bool writeImage(const QString& path, const QColor& colour, const char* format) {
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(colour);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path, format);
}

// The result of mkpath is not checked here because opening the file fails when its folder is
// missing. Comparing the byte count catches a short write.
bool writeText(const QString& path, const std::string& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.data(), qint64(text.size())) == qint64(text.size());
}

// Without a thumbnail the key is left out altogether instead of being sent empty.
QJsonObject templateEntry(const QString& id, const QString& name, const std::string& zip, const std::string& thumbnail) {
    QJsonObject entry{{"id", id}, {"name", name}, {"label", "100"}, {"zip", QString::fromStdString(zip)}};
    if (!thumbnail.empty()) entry.insert("thumbnail", QString::fromStdString(thumbnail));
    return entry;
}

// Null when the manager is not registered, is of another type or has no such controller. The first
// test asserts on it before the helpers that dereference the result are used.
Terrix::CCloudModelCtrl* Library() {
    auto* controllers =
        dynamic_cast<Terrix::CViewControllerMgr*>(QORA::GetFramework()->GetMgrObject("VIEWCONTROLLER_MGR"));
    return controllers ? controllers->getController<Terrix::CCloudModelCtrl>() : nullptr;
}

// Returns the first entry with the name, so a duplicate would go unnoticed here; the test that
// cares about duplicates counts over entries() itself. The caller does not own the pointer.
CModelInfo* Entry(const QString& name) {
    Terrix::CCloudModelCtrl* library = Library();
    if (!library) return nullptr;
    for (CModelInfo* entry : library->entries())
        if (entry->name() == name) return entry;
    return nullptr;
}

// The template scene objects of the current project: GUID text to "Param_Name".
QMap<QString, QString> ProjectTemplates() {
    auto* proxy = dynamic_cast<BIZHUB::IProjectProxyMgr*>(
        QORA::GetFramework()->GetMgrObject(QString::fromLatin1(BIZHUB::kProjectProxyMgrName)));
    const BIZHUB::ProjectModel current = proxy ? proxy->GetCurProject() : BIZHUB::ProjectModel();
    ZKSmartDB::IZKDBProj* project = current ? current->GetProject() : nullptr;
    QMap<QString, QString> templates;
    // With no open project the map is empty, which looks the same as a project without templates.
    if (!project) return templates;
    std::vector<ZKSmartDB::CZKDBMod*> mods;
    ZKSmartDB::GetIDBDirector()->GetProjMgr()->GetModAry(project, mods, L"CLUSTER");
    // Keyed by GUID because names repeat: a template imported twice gives two keys with the same
    // value, which is what the size comparisons and values().count() in the tests rely on.
    for (ZKSmartDB::CZKDBMod* mod : mods)
        if (mod->GetValue(L"pa_fbxType") == L"FBX_IMPTemplate")
            templates.insert(QString::fromStdWString(mod->GetGuid().GetText()),
                             QString::fromStdWString(mod->GetValue(L"Param_Name")));
    return templates;
}

// A missing file, broken JSON and JSON that is not an array all give an empty array, so callers
// assert the size before they index.
QJsonArray JsonArrayOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).array() : QJsonArray();
}

class ModelLibraryTab : public ContentTab {
protected:
    static QString AppDir() { return QCoreApplication::applicationDirPath(); }
    // A panel item that cannot be found counts as hidden.
    static bool PanelShown() {
        QQuickItem* panel = Item("cloudModelItem");
        return panel && panel->isVisible();
    }
    // Opens the library panel (its first showing fetches the catalogue).
    static bool OpenPanel() { return PanelShown() || (Click(QString::fromUtf8("tool_模型库")) && PanelShown()); }
    // The one tool button both opens and closes the panel, so a click is made only when the panel
    // is in the other state, and the outcome is checked afterwards.
    static bool ClosePanel() { return !PanelShown() || (Click(QString::fromUtf8("tool_模型库")) && !PanelShown()); }
    // The panel open with the service's whole catalogue in it, the entries it no longer lists gone.
    static bool OpenCatalogue() {
        // The size alone would not tell a finished merge: the cache starts with two entries,
        // Filler 01 and Gone, and the latter has to leave while the service's 65 come in.
        return OpenPanel() && waitUntil([] { return Library()->entries().size() == 2 + kFillers && !Entry("Gone"); },
                                        kLibraryTimeoutMs);
    }
    static bool Search(const QString& text) { return Type("libSearch", text); }
    // The screen pixel at the centre of the item.
    static QColor ScreenPixel(QQuickItem* item) {
        // The scene position is relative to the Quick widget and is then mapped to the screen.
        // That point indexes the grabbed image directly, so the window must lie on the primary
        // screen, uncovered, with one image pixel to each logical pixel.
        const QPoint at = Frame()->mapToGlobal(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(at);
    }
    // The (pageNo, pageSize) of the catalogue requests the service received.
    static QStringList PageRequests() {
        // Pages stay in the order of the journal. A request that was refused before it reached the
        // service leaves no trace here.
        QStringList pages;
        const web::json::value journal = Service().Journal();
        for (std::size_t i = 0; i < journal.size(); ++i) {
            const web::json::value& entry = journal.at(i);
            if (entry.at("route").as_string() != "/v1.0/service/rf/template/findPage") continue;
            const QString query = QString::fromStdString(entry.at("query").as_string());
            QStringList parts;
            // The values are joined in the order of the query, so "pageNo=2&pageSize=30" gives
            // "2,30"; other parameters are dropped.
            for (const QString& pair : query.split('&'))
                if (pair.startsWith("pageNo=") || pair.startsWith("pageSize=")) parts.append(pair.section('=', 1));
            pages.append(parts.join(','));
        }
        return pages;
    }
};

}  // namespace

// Fills the seed and lays the folders on disk; when it returns false, failure holds the reason.
// The folders object is made first, so a setup that stops halfway is still cleared away at the
// end.
bool LayModelLibrary(QJsonObject& seed, std::string& failure) {
    folders = std::make_unique<LibraryFolders>();
    folders->appDir = QCoreApplication::applicationDirPath();
    const std::string gltf = readFile(ZK_GLTF_MODEL);
    // The comma expression stores the reason and then returns false; the later failures use the
    // same form.
    if (gltf.empty()) return failure = "no " ZK_GLTF_MODEL, false;
    const TempDir& files = folders->files;
    // One small archive serves Box and every filler. Unpacked for an entry it ends up as
    // <name>/<name>/model/box.gltf under CloudModelTemplate.
    writeRawZip(files.file("Box.zip"), {RawZipEntry("model/"), RawZipEntry("model/box.gltf", gltf).Deflated()});
    // The harmless entry comes first, so the test can also tell whether part of the archive was
    // unpacked before the climbing entry was met.
    writeRawZip(files.file("Escape.zip"),
                {RawZipEntry("model/escape.gltf", gltf), RawZipEntry("../escaped.txt", "outside")});
    if (!writeImage(QString::fromStdString(files.file("box.png")), kThumbnailColour, "PNG"))
        return failure = "no thumbnail written", false;
    QJsonArray templates{templateEntry("box", "Box", files.file("Box.zip"), files.file("box.png")),
                         templateEntry("escape", "Escape", files.file("Escape.zip"), {})};
    // Two digits keep the order of names equal to the order of numbers: "Filler 5" would sort
    // after "Filler 10" and upset the paging checks. The ids stay unpadded, as in f5.
    for (int i = 1; i <= kFillers; ++i)
        templates.append(templateEntry(QString("f%1").arg(i), QString("Filler %1").arg(i, 2, 10, QChar('0')),
                                       files.file("Box.zip"), {}));
    seed.insert("templates", templates);

    // Beside the program: "Lamp" with its thumbnail, model folder and a note is
    // a local template; "Bench" without the note is not. The cache holds
    // "Filler 01" downloaded once, its archive gone since, and "Gone", which
    // the service no longer lists.
    const QString local = folders->appDir + "/localModelTemplate";
    const QString cloud = folders->appDir + "/CloudModelTemplate";
    // Leftovers of a run that ended early would make Box count as downloaded from the start, so
    // both folders begin empty.
    QDir(cloud).removeRecursively();
    QDir(local).removeRecursively();
    // The md5 "stale" differs from that of the real archive, which makes the entry due for another
    // fetch, and the empty modId says it was not imported. The id is the name and not the
    // service's "f1", so the two records of Filler 01 differ in id yet must end up as one entry.
    const auto cached = [](const char* name) {
        return QJsonObject{{"name", name}, {"filename", "Box.zip"}, {"md5", "stale"}, {"label", "100"},
                           {"id", name}, {"size", 1}, {"modId", ""}};
    };
    if (!writeText(cloud + "/CloudModel.dat",
                   QJsonDocument(QJsonArray{cached("Filler 01"), cached("Gone")}).toJson().toStdString()))
        return failure = "no model cache written", false;
    // The chain stops at the first write that fails. Bench gets the same image and model layout as
    // Lamp, so the note is what tells them apart.
    const bool laid = writeImage(local + "/Lamp/lamp.jpg", Qt::green, "JPG") &&
                      writeText(local + "/Lamp/notes.txt", "a lamp") && writeText(local + "/Lamp/Lamp/lamp.gltf", gltf) &&
                      writeImage(local + "/Bench/bench.jpg", Qt::blue, "JPG") &&
                      writeText(local + "/Bench/Bench/bench.gltf", gltf);
    return laid || (failure = "the local templates were not laid", false);
}

// Runs first: the catalogue's first showing meets the service down.
TEST_F(ModelLibraryTab, TheServiceDownShowsAMessageAndTheCatalogueComesWhenItIsBack) {
    ASSERT_NE(Library(), nullptr);
    const QVariant address = qApp->property("serverAddr");
    // The address is changed before the panel opens for the first time, since that showing sends
    // the request. The port is 1, or 2 should the service itself have port 1, so the address never
    // points at the running service.
    qApp->setProperty("serverAddr", QString("http://127.0.0.1:%1").arg(Service().Port() == 1 ? 2 : 1));
    ExpectWarnings("Connection refused");
    ASSERT_TRUE(OpenPanel());
    ASSERT_TRUE(waitUntil([] { return Item("libServiceError")->isVisible(); }, kLibraryTimeoutMs));
    EXPECT_EQ(Item("libServiceError")->property("text").toString(),
              QString::fromUtf8("模型库服务不可用，请稍后重新打开模型库"));
    // Filler 01 and Gone: with no catalogue to compare against, the outdated entry stays.
    EXPECT_EQ(Library()->entries().size(), 2) << "the cached entries";
    // The local templates are in the project all the same.
    EXPECT_TRUE(ProjectTemplates().values().contains("Lamp"));
    qApp->setProperty("serverAddr", address);

    // The panel has to be closed and opened again, because it is the opening that asks for the
    // catalogue anew.
    ASSERT_TRUE(ClosePanel());
    ASSERT_TRUE(OpenCatalogue());
    EXPECT_TRUE(waitUntil([] { return !Item("libServiceError")->isVisible(); }, kLibraryTimeoutMs));
    // A count request, then pages of 30 until the 65 templates are in.
    EXPECT_EQ(PageRequests(), (QStringList{"0,1", "1,30", "2,30", "3,30"}));
    EXPECT_EQ(Library()->entries().size(), 65);
    // The local one is Filler 01 from the cache. Lamp, a template beside the program, is not
    // counted: 1 + 64 makes the 65 entries.
    EXPECT_EQ(Item("libCounts")->property("text").toString(), QString::fromUtf8("本地 1 / 云端 64"));

    // Six entries a page, in the order of their names: Box, Escape, Filler 01, ...
    EXPECT_EQ(Item("libPage")->property("text").toString(), "1 / 11");
    ASSERT_TRUE(Click("libNextPage"));
    EXPECT_EQ(Item("libPage")->property("text").toString(), "2 / 11");
    // Page one holds Box, Escape and Filler 01 to 04, page two Filler 05 to 10, so Filler 11 must
    // not be there yet.
    EXPECT_TRUE(waitUntil([] { return Item("libEntry_Filler 05") && !Item("libEntry_Box"); }, kLibraryTimeoutMs));
    EXPECT_FALSE(Item("libEntry_Filler 11"));

    ASSERT_TRUE(Search("Box"));
    // The search also brings the paging back from page 2 to the first page.
    EXPECT_EQ(Item("libPage")->property("text").toString(), "1 / 1");
    QQuickItem* thumbnail = nullptr;
    // The item is looked up anew on each turn, since the list's items change with the filter and
    // an earlier pointer could be stale.
    ASSERT_TRUE(waitUntil(
        [&] {
            thumbnail = Item("libThumb_Box");
            return thumbnail && thumbnail->isVisible() && Item("libEntry_Filler 01") == nullptr;
        },
        kLibraryTimeoutMs));
    // Visible does not yet mean painted, so the screen is read until the colour arrives, with a
    // tolerance of less than 8 per channel.
    EXPECT_TRUE(waitUntil(
        [&] {
            const QColor shown = ScreenPixel(thumbnail);
            return std::abs(shown.red() - kThumbnailColour.red()) < 8 &&
                   std::abs(shown.green() - kThumbnailColour.green()) < 8 &&
                   std::abs(shown.blue() - kThumbnailColour.blue()) < 8;
        },
        kLibraryTimeoutMs))
        << ScreenPixel(thumbnail).name().toStdString();
    // The icon is a local copy in the entry's own folder, under the file name the service gave it.
    EXPECT_EQ(Entry("Box")->icon(), QUrl::fromLocalFile(AppDir() + "/CloudModelTemplate/Box/box.png"));
    ASSERT_TRUE(Search(""));
}

TEST_F(ModelLibraryTab, ADownloadedTemplateIsImportedIntoTheProjectAndKeptInTheCache) {
    ASSERT_TRUE(OpenCatalogue());
    ASSERT_TRUE(Search("Box"));
    CModelInfo* box = Entry("Box");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->state(), CModelInfo::ModelInCloud);
    // Both spies are attached before the click, so that the first change of each is counted.
    QSignalSpy percents(box, &CModelInfo::percentChanged);
    QSignalSpy downloading(box, &CModelInfo::isDownloadingChanged);
    // The project already holds Lamp, so the checks compare with this starting point and not with
    // fixed totals.
    const QMap<QString, QString> before = ProjectTemplates();
    // The service holds the archive back while the window shows the download.
    ASSERT_EQ(Service().Admin("POST", "/_admin/faults",
                              R"({"method":"GET","pathPrefix":"/oss/get/","count":1,"holdMs":30000})").status, 200);
    ASSERT_TRUE(Click("libAction_Box"));
    // While the archive is held back no progress can arrive, which keeps the 0% text in place long
    // enough to be seen.
    EXPECT_TRUE(waitUntil([] { return Item("libTip_Box")->property("text").toString() == QString::fromUtf8("下载中 0%"); },
                          kLibraryTimeoutMs));
    EXPECT_TRUE(Item("libProgress_Box")->isVisible());
    EXPECT_EQ(box->state(), CModelInfo::ModelInCloud);
    Service().Admin("DELETE", "/_admin/faults");
    // Waiting for the state and the flag together makes sure the download is over before the
    // signals are counted below.
    ASSERT_TRUE(waitUntil([&] { return box->state() == CModelInfo::ModelInLocal && !box->isDownloading(); },
                          kLibraryTimeoutMs));
    EXPECT_FALSE(Item("libProgress_Box")->isVisible());
    EXPECT_EQ(Item("libTip_Box")->property("text").toString(), QString::fromUtf8("导入到工程"));
    // The transfer went through its progress to the end, then the import.
    EXPECT_GE(percents.count(), 2);
    // One change as the download starts and one as it ends; a further one would mean a second
    // download.
    EXPECT_EQ(downloading.count(), 2);
    EXPECT_FALSE(box->modId().isEmpty());
    const QMap<QString, QString> after = ProjectTemplates();
    EXPECT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.value(box->modId()), "Box");
    EXPECT_TRUE(QFile::exists(AppDir() + "/CloudModelTemplate/Box/Box/model/box.gltf"));
    // Box has moved from one side to the other: it and Filler 01 are local, and 65 - 2 = 63
    // remain.
    EXPECT_EQ(Item("libCounts")->property("text").toString(), QString::fromUtf8("本地 2 / 云端 63"));

    // The cache holds the downloaded entries in the catalogue's order.
    const QJsonArray cache = JsonArrayOf(AppDir() + "/CloudModelTemplate/CloudModel.dat");
    // Gone has been dropped from the file, and fillers that were not downloaded are not written to
    // it.
    ASSERT_EQ(cache.size(), 2);
    const QJsonObject cachedBox = cache[0].toObject();
    EXPECT_EQ(cachedBox.value("name").toString(), "Box");
    EXPECT_EQ(cachedBox.value("id").toString(), "box");
    EXPECT_EQ(cachedBox.value("modId").toString(), box->modId());
    // The cache laid for the test has seven keys for an entry, the program writes eleven; a field
    // added to or removed from the record changes this number.
    EXPECT_EQ(cachedBox.keys().size(), 11);
    EXPECT_EQ(cache[1].toObject().value("name").toString(), "Filler 01");

    // The downloaded filter shows it alone; a second click imports it again.
    ASSERT_TRUE(Search(""));
    // The search is cleared first, otherwise Escape would be missing because of the search text
    // and the filter would prove nothing.
    ASSERT_TRUE(Click("libState2"));
    EXPECT_TRUE(waitUntil([] { return Item("libEntry_Box") && !Item("libEntry_Escape"); }, kLibraryTimeoutMs));
    ASSERT_TRUE(Click("libAction_Box"));
    // Read without a wait, so the import of a downloaded template has to be done when the click
    // returns. It makes a new object with its own GUID beside the first.
    EXPECT_EQ(ProjectTemplates().size(), before.size() + 2);
    ASSERT_TRUE(Click("libState0"));
}

TEST_F(ModelLibraryTab, ADownloadTheServiceRefusesShowsItsReasonAndLeavesTheTemplateInTheCloud) {
    ASSERT_TRUE(OpenCatalogue());
    ASSERT_TRUE(Search("Filler 02"));
    CModelInfo* filler = Entry("Filler 02");
    ASSERT_NE(filler, nullptr);
    ASSERT_EQ(filler->state(), CModelInfo::ModelInCloud);
    ExpectWarnings("download failed");
    // The fault answers one matching GET with status 500, whose reason phrase the tip has to
    // repeat after the template's name.
    ASSERT_EQ(Service().Admin("POST", "/_admin/faults",
                              R"({"method":"GET","pathPrefix":"/oss/get/","count":1,"status":500})").status, 200);
    ASSERT_TRUE(Click("libAction_Filler 02"));
    ASSERT_TRUE(waitUntil([] { return !TipText().isEmpty(); }, kLibraryTimeoutMs));
    EXPECT_TRUE(TipText().startsWith(QString::fromUtf8("Filler 02 下载失败：")) && TipText().contains("Internal Server Error"))
        << TipText().toStdString();
    EXPECT_EQ(filler->state(), CModelInfo::ModelInCloud);
    EXPECT_FALSE(filler->isDownloading());
    // The inner folder is the one an archive is unpacked into; the outer one may exist without it.
    EXPECT_FALSE(QDir(AppDir() + "/CloudModelTemplate/Filler 02/Filler 02").exists()) << "nothing unpacked";
    ASSERT_TRUE(Search(""));
}

TEST_F(ModelLibraryTab, AnArchiveClimbingOutOfItsFolderIsNotUnpacked) {
    ASSERT_TRUE(OpenCatalogue());
    ASSERT_TRUE(Search("Escape"));
    CModelInfo* escape = Entry("Escape");
    ASSERT_NE(escape, nullptr);
    QSignalSpy downloading(escape, &CModelInfo::isDownloadingChanged);
    ExpectWarnings("unzip failed");
    ASSERT_TRUE(Click("libAction_Escape"));
    // A failed attempt leaves the state as it was, so there is no new state to wait for; the
    // second change of the flag marks its end.
    ASSERT_TRUE(waitUntil([&] { return downloading.count() == 2; }, kLibraryTimeoutMs));
    EXPECT_EQ(escape->state(), CModelInfo::ModelInCloud);
    EXPECT_EQ(escape->percent(), 0);
    // The call also returns how often the warning came: once, so the failed archive was not tried
    // again.
    EXPECT_EQ(ExpectWarnings("unzip failed"), 1);
    const QString entryFolder = AppDir() + "/CloudModelTemplate/Escape";
    // The harmless first entry must not remain either: the archive is refused as a whole.
    EXPECT_FALSE(QFile::exists(entryFolder + "/Escape"));
    // Seen from Escape/Escape, the entry "../escaped.txt" would land exactly here.
    EXPECT_FALSE(QFile::exists(entryFolder + "/escaped.txt"));
    EXPECT_FALSE(ProjectTemplates().values().contains("Escape"));
    ASSERT_TRUE(Search(""));
}

TEST_F(ModelLibraryTab, ACachedTemplateWhoseArchiveChangedIsFetchedAgainAndListedOnce) {
    ASSERT_TRUE(OpenCatalogue());
    CModelInfo* filler = Entry("Filler 01");
    ASSERT_NE(filler, nullptr);
    const QString unpacked = AppDir() + "/CloudModelTemplate/Filler 01/Filler 01/model/box.gltf";
    // No click starts this fetch; the difference in md5 does, once the catalogue is in. The file
    // can appear before the download has finished, hence the second condition.
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(unpacked) && !filler->isDownloading(); }, kLibraryTimeoutMs));
    EXPECT_NE(filler->record().md5, "stale");
    EXPECT_EQ(filler->state(), CModelInfo::ModelInLocal);
    // Fetched again, nothing is imported.
    EXPECT_TRUE(filler->modId().isEmpty());
    EXPECT_FALSE(ProjectTemplates().values().contains("Filler 01"));
    int listed = 0;
    // Counted by hand because Entry() stops at the first match and would hide a second one.
    for (const CModelInfo* entry : Library()->entries()) listed += entry->name() == "Filler 01" ? 1 : 0;
    EXPECT_EQ(listed, 1);
}

TEST_F(ModelLibraryTab, LocalTemplatesAreImportedOnceIntoEachProject) {
    const QMap<QString, QString> templates = ProjectTemplates();
    EXPECT_EQ(templates.values().count("Lamp"), 1);
    EXPECT_FALSE(templates.values().contains("Bench"));
    // The program keeps this list itself, as the setup lays no such file; Bench must be missing
    // from it as well.
    const QJsonArray listed = JsonArrayOf(AppDir() + "/localModelTemplate/LocalModel.json");
    ASSERT_EQ(listed.size(), 1);
    const QJsonObject lamp = listed[0].toObject();
    EXPECT_EQ(lamp.value("name").toString(), "Lamp");
    EXPECT_EQ(lamp.value("thumbnailName").toString(), "lamp.jpg");
    EXPECT_EQ(lamp.value("label").toString(), "100");
    // The modId in the list is the GUID of the object in the project, which ties the two together.
    EXPECT_EQ(templates.value(lamp.value("modId").toString()), "Lamp");

    // The project opened again holds the template already.
    ASSERT_TRUE(SaveAndReopen());
    // The templates are read again, because the map above describes the project as it was before
    // it was reopened.
    EXPECT_EQ(ProjectTemplates().values().count("Lamp"), 1);
}

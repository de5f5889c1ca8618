// The model library without the service: its records and replies, the
// entries' states, the unpacking of archives, the model search and the
// catalogue's files beside the program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/zipworks/tests/RawZipWriter.h"
#include "plugins/editor/core/CCloudModelCtrl.h"
#include "plugins/editor/core/CCloudModelHelper.h"
#include "plugins/editor/core/CModelInfo.h"
#include "plugins/editor/core/ModelLibraryRecords.h"
#include "plugins/editor/core/tests/EditorTestApp.h"
#include "testing/LoopbackHttpServer.h"
#include "testing/TempDir.h"
#include "testing/qt/QtTestApp.h"

namespace {

using Terrix::CCloudModelCtrl;
using Terrix::CCloudModelHelper;
using Terrix::CModelInfo;

// Tests the model library from its plain functions up to the whole controller: parsing of records
// and replies, entry state, unpacking and file search, then CCloudModelCtrl reading its folders
// and paging through a loopback HTTP service. The fixture gives a test its own temporary folder,
// and path() turns names in it into the library's root or files. Files have to be written before
// Init reads them. The paging test also sets application-wide properties, which it must clear
// again.
class ModelLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        std::string failure;
        ASSERT_TRUE(editorTestApp(failure)) << failure;
    }
    QString path(const std::string& relative) const { return QString::fromStdString(folder.file(relative)); }
    TempDir folder{"zk-model-library"};
};

// Keeps the order and the duplicates, since the tests compare both. The name is read as a Qt
// property, so the entries need no cast.
QStringList namesOf(const QList<QObject*>& entries) {
    QStringList names;
    for (const QObject* entry : entries) names.append(entry->property("name").toString());
    return names;
}

}  // namespace

TEST_F(ModelLibrary, AListItemBecomesARecordWithItsDecodedThumbnailName) {
    // The thumbnail's name is the last part of the address, cut before the query and then
    // percent-decoded: %E6%A0%91 is the UTF-8 form of 树 and %20 a space. Fields the item lacks,
    // such as path, become empty strings.
    const Terrix::ModelRecord record = Terrix::recordFromJson(QJsonObject{
        {"id", "t1"}, {"downloadCount", 7}, {"name", "树"}, {"md5", "ab"}, {"filename", "tree.zip"},
        {"thumbnailPath", "http://host/o/x/%E6%A0%91%20a.png?sig=1"}, {"label", "100"}, {"size", 12.5}});
    EXPECT_EQ(record.id, "t1");
    EXPECT_EQ(record.downloadCount, 7);
    EXPECT_EQ(record.thumbnailName, QString::fromUtf8("树 a.png"));
    EXPECT_EQ(record.path, "");
    EXPECT_EQ(record.updateDate, "");
    EXPECT_DOUBLE_EQ(record.size, 12.5);

    // A label counts only if it is a whole number as a whole, so "1.5" and "ten" give 0 like the
    // empty label. Leading space is accepted.
    const struct {
        const char* label;
        int category;
    } labels[] = {{"10", 10}, {"100", 100}, {"", 0}, {"1.5", 0}, {"ten", 0}, {" 10", 10}};
    for (const auto& label : labels)
        EXPECT_EQ(Terrix::categoryOfLabel(label.label), label.category) << label.label;
}

TEST_F(ModelLibrary, ServiceTextsAreUsedAsOnePathElementAndOnlyWebAddressesAreFetched) {
    // An element must name exactly one entry inside a folder. Empty, "." and ".." do not, and both
    // kinds of slash are refused. "..x" is an ordinary name, so a mere check for leading dots
    // would be too strict.
    const struct {
        const char* text;
        bool element;
    } elements[] = {{"Tree", true}, {"树 1", true}, {"", false}, {".", false}, {"..", false},
                    {"a/b", false}, {"a\\b", false}, {"..x", true}};
    for (const auto& element : elements)
        EXPECT_EQ(Terrix::isPathElement(QString::fromUtf8(element.text)), element.element) << element.text;
    // The scheme decides: http and https pass, other schemes fail, and so does a path without a
    // scheme.
    const struct {
        const char* url;
        bool web;
    } urls[] = {{"http://127.0.0.1:1/o/a.zip", true}, {"https://host/a", true}, {"file:///etc/passwd", false},
                {"ftp://host/a", false}, {"", false}, {"/o/a.zip", false}};
    for (const auto& url : urls) EXPECT_EQ(Terrix::isWebUrl(url.url), url.web) << url.url;
}

TEST_F(ModelLibrary, CatalogueRepliesNeedCode200) {
    // The code must be the JSON number 200; the string "200" is refused. A reply without a list is
    // still valid and gives no items, while a refused reply leaves the count at 0 even if its data
    // has one.
    const struct {
        const char* body;
        bool ok;
        int count;
        int items;
    } replies[] = {
        {R"({"code":200,"data":{"count":65,"pageNo":1,"pageSize":30,"list":[{"name":"a"},{"name":"b"}]}})", true, 65, 2},
        {R"({"code":200,"data":{"count":3}})", true, 3, 0},
        {R"({"code":"200","data":{"count":3}})", false, 0, 0},
        {R"({"code":40014,"msg":"token"})", false, 0, 0},
        {R"({"data":{"count":3}})", false, 0, 0},
        {"<html>", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& reply : replies) {
        const Terrix::SCatalogueReply parsed = Terrix::parseCatalogueReply(reply.body);
        EXPECT_EQ(parsed.ok, reply.ok) << reply.body;
        // An error text is present exactly when the reply is refused, so either can be used to
        // tell success.
        EXPECT_EQ(parsed.ok, parsed.error.isEmpty()) << reply.body;
        // The count is the service's total, not the length of this page: the first reply counts 65
        // but lists two.
        EXPECT_EQ(parsed.count, reply.count) << reply.body;
        EXPECT_EQ(parsed.list.size(), reply.items) << reply.body;
    }
    QString address;
    QString error;
    EXPECT_TRUE(Terrix::parseDownloadPath(R"({"code":200,"data":[{"id":"t1","path":"http://h/a.zip"}]})", address, error));
    EXPECT_EQ(address, "http://h/a.zip");
    // An empty data list is a success without an address, so a caller has to check the address as
    // well as the result. The variable still holds the previous address here, which shows that the
    // call clears it.
    EXPECT_TRUE(Terrix::parseDownloadPath(R"({"code":200,"data":[]})", address, error));
    EXPECT_EQ(address, "");
    EXPECT_FALSE(Terrix::parseDownloadPath("not json", address, error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ModelLibrary, AnEntrysIconAndTipFollowItsState) {
    CModelInfo entry;
    EXPECT_EQ(entry.stateIcon().toString(), "qrc:/EditorAddin/qmls/images1/txt_ic_download.png");
    EXPECT_EQ(entry.stateTip(), QString::fromUtf8("从云端下载"));
    // Attached to an entry that is already in the cloud state, so only real changes of the icon
    // are counted.
    QSignalSpy icons(&entry, &CModelInfo::stateIconChanged);
    // The order of the rows gives the count of signals below: cloud to local is one, local to
    // download error two, download error to import error adds none, and back to cloud is three.
    const struct {
        CModelInfo::ModelState state;
        const char* icon;
        const char* tip;
    } states[] = {{CModelInfo::ModelInLocal, "txt_ic_right.png", "导入到工程"},
                  {CModelInfo::ModelDownloadError, "error.png", "模型下载出错"},
                  {CModelInfo::ModelImportError, "error.png", "模型导入出错"},
                  {CModelInfo::ModelInCloud, "txt_ic_download.png", "从云端下载"}};
    for (const auto& state : states) {
        entry.setState(state.state);
        EXPECT_EQ(entry.stateIcon().toString(), QString("qrc:/EditorAddin/qmls/images1/") + state.icon);
        EXPECT_EQ(entry.stateTip(), QString::fromUtf8(state.tip));
    }
    // The two error states share their icon.
    EXPECT_EQ(icons.count(), 3);
}

TEST_F(ModelLibrary, SizesDifferOnlyBeyondOnePartInATrillion) {
    // The tolerance is relative: at 1e6 it is about 1e-6, so a step of 1e-7 is ignored and one of
    // 1e-5 is reported. Next to 0 it shrinks to nothing, and even 1e-300 is a change.
    const struct {
        double from;
        double to;
        bool changes;
    } sizes[] = {{0, 0, false}, {0, 1e-300, true}, {1e6, 1e6 + 1e-7, false}, {1e6, 1e6 + 1e-5, true},
                 {-5, 5, true}, {3, 3, false}};
    for (const auto& size : sizes) {
        CModelInfo entry;
        // The starting size is set before the spy is attached, so its own signal is not counted.
        entry.setSize(size.from);
        QSignalSpy changed(&entry, &CModelInfo::sizeChanged);
        entry.setSize(size.to);
        EXPECT_EQ(changed.count() == 1, size.changes) << size.from << " to " << size.to;
    }
}

TEST_F(ModelLibrary, ArchivesThatLeaveTheirFolderAreNotUnpackedAndTheFolderGoes) {
    // "climbs" begins with a harmless entry, so one bad entry has to reject the whole archive. Its
    // second path goes up out of m and then out of the destination. In "link", mode 0120777 marks
    // a symbolic link whose content, /etc, is the target.
    const struct {
        const char* name;
        std::vector<RawZipEntry> entries;
        bool unpacked;
    } archives[] = {
        {"folders", {RawZipEntry("m/"), RawZipEntry("m/sub/"), RawZipEntry("m/sub/a.gltf", "{}")}, true},
        {"climbs", {RawZipEntry("m/a.gltf", "{}"), RawZipEntry("m/../../outside.txt", "x")}, false},
        {"absolute", {RawZipEntry("/tmp/outside.txt", "x")}, false},
        {"link", {RawZipEntry("m/link", "/etc").UnixMode(0120777)}, false},
    };
    for (const auto& archive : archives) {
        const QString zip = path(std::string(archive.name) + ".zip");
        writeRawZip(zip.toStdString(), archive.entries);
        const QString destination = path(std::string("entry/") + archive.name);
        // A leftover from an earlier unpacking. It must vanish in either case: replaced by the new
        // content on success, removed with the folder on failure.
        QDir().mkpath(destination + "/stale");
        QString error;
        EXPECT_EQ(CCloudModelHelper::unzipFile(zip, destination, error), archive.unpacked) << archive.name;
        EXPECT_EQ(QFile::exists(destination), archive.unpacked) << archive.name;
        EXPECT_EQ(error.isEmpty(), archive.unpacked) << archive.name << " " << error.toStdString();
        EXPECT_FALSE(QFile::exists(destination + "/stale")) << archive.name;
    }
    EXPECT_TRUE(QFile::exists(path("entry/folders/m/sub/a.gltf")));
    EXPECT_FALSE(folder.exists("outside.txt"));
    // This is where the climbing entry would land: entry/climbs/m/../../outside.txt is
    // entry/outside.txt.
    EXPECT_FALSE(folder.exists("entry/outside.txt"));
    QString error;
    // An archive that cannot be opened must not leave an empty destination behind, which could
    // pass for an unpacked model.
    EXPECT_FALSE(CCloudModelHelper::unzipFile(path("missing.zip"), path("entry/missing"), error));
    EXPECT_FALSE(QFile::exists(path("entry/missing")));
}

TEST_F(ModelLibrary, TheModelSearchLooksAtAFoldersOwnFilesBeforeItsSubfolders) {
    folder.write("Tree/a/deep/first.gltf", "{}");
    folder.write("Tree/b/second.gltf", "{}");
    // Subfolders are searched depth first and in name order: all of a comes before b, although the
    // file in b lies less deep.
    EXPECT_EQ(CCloudModelHelper::findGltfFile(path(""), "Tree"), path("Tree/a/deep/first.gltf"));
    folder.write("Tree/top.gltf", "{}");
    // Once the folder has a model of its own, that one wins over those in its subfolders.
    EXPECT_EQ(CCloudModelHelper::findGltfFile(path(""), "Tree"), path("Tree/top.gltf"));
    // The two searches are independent: the folder has models by now, but no modlod.json.
    EXPECT_EQ(CCloudModelHelper::findModlodFile(path(""), "Tree"), "");
    folder.write("Tree/b/lod/modlod.json", "{}");
    EXPECT_EQ(CCloudModelHelper::findModlodFile(path(""), "Tree"), path("Tree/b/lod/modlod.json"));
    EXPECT_EQ(CCloudModelHelper::findGltfFile(path(""), "Missing"), "");
}

// A model name of the service that is a link in the library's folder leads
// nowhere: nothing outside is searched, found or written.
TEST_F(ModelLibrary, ALinkInTheLibraryFolderLeadsTheModelSearchNowhereElse) {
    // The folder outside holds both kinds of file, so an empty result below can only come from
    // refusing the link and not from finding nothing.
    folder.write("outside/Tree/a.gltf", "{}");
    folder.write("outside/Tree/lod/modlod.json", "{}");
    folder.write("cloud/Own/a.gltf", "{}");
    std::filesystem::create_directory_symlink(folder.path() / "outside" / "Tree", folder.path() / "cloud" / "Tree");
    const QString cloud = path("cloud");
    // A real folder beside the link is still searched, which shows that the empty results are not
    // a general failure.
    EXPECT_EQ(CCloudModelHelper::findGltfFile(cloud, "Own"), path("cloud/Own/a.gltf"));
    EXPECT_EQ(CCloudModelHelper::findGltfFile(cloud, "Tree"), "");
    EXPECT_EQ(CCloudModelHelper::findModlodFile(cloud, "Tree"), "");
    EXPECT_EQ(CCloudModelHelper::findGltfFile(cloud, "../outside/Tree"), "");
    // A target need not exist yet: own.png is accepted as a file still to be written. Every part
    // of the path counts, so tree.zip is refused because its parent is the link, and ../../x.zip
    // because it climbs above cloud.
    const struct {
        const char* folder;
        const char* name;
        bool confined;
    } paths[] = {
        {"cloud", "Own", true},           {"cloud/Own", "own.png", true}, {"cloud", "Tree", false},
        {"cloud", "Tree/tree.zip", false}, {"cloud", "..", false},        {"cloud/Own", "../../x.zip", false},
    };
    for (const auto& c : paths) {
        QString joined;
        EXPECT_EQ(CCloudModelHelper::libraryPath(path(c.folder), QString::fromUtf8(c.name), joined), c.confined)
            << c.folder << " " << c.name;
    }
}

TEST_F(ModelLibrary, LocalTemplatesComeFromTheirListOrFromFoldersOfAtLeastThreeItems) {
    // Thumbnail, model folder and one more item: taken; a "modlod.json" makes it a level-of-detail model.
    folder.write("localModelTemplate/Lamp/lamp.jpg", "jpg");
    folder.write("localModelTemplate/Lamp/notes.txt", "");
    folder.write("localModelTemplate/Lamp/Lamp/lamp.gltf", "{}");
    folder.write("localModelTemplate/Arch/arch.jpg", "jpg");
    folder.write("localModelTemplate/Arch/notes.txt", "");
    // The modlod.json gives Arch the label 10, where Lamp with its plain model gets 100.
    folder.write("localModelTemplate/Arch/Arch/modlod.json", "{}");
    // Bench has only two items, the thumbnail and the model folder, so it is skipped and two
    // templates remain.
    folder.write("localModelTemplate/Bench/bench.jpg", "jpg");
    folder.write("localModelTemplate/Bench/Bench/bench.gltf", "{}");
    {
        CCloudModelCtrl library(path(""));
        library.Init();
        ASSERT_EQ(library.localTemplates().size(), 2);
        // The templates come sorted by name: Arch is first although Lamp was written first.
        const CModelInfo* arch = library.localTemplates()[0];
        const CModelInfo* lamp = library.localTemplates()[1];
        EXPECT_EQ(arch->name(), "Arch");
        EXPECT_EQ(arch->category(), 10);
        EXPECT_EQ(arch->record().label, "10");
        EXPECT_EQ(lamp->name(), "Lamp");
        EXPECT_EQ(lamp->category(), 100);
        EXPECT_EQ(lamp->record().thumbnailName, "lamp.jpg");
        // The local templates are never part of the catalogue.
        EXPECT_TRUE(library.models().isEmpty());
    }
    // A list file takes precedence even when it is empty. The template folders are still there,
    // yet they are no longer scanned, and a second controller is needed to read the list.
    folder.write("localModelTemplate/LocalModel.json", "[]");
    CCloudModelCtrl listed(path(""));
    listed.Init();
    EXPECT_TRUE(listed.localTemplates().isEmpty());
}

TEST_F(ModelLibrary, TheCacheGivesDownloadedEntriesThatTheFiltersSelect) {
    // The name also serves as the id, so the two Tree entries below agree in every field.
    const auto cached = [](const char* name, const char* label) {
        return QJsonObject{{"name", name}, {"icon", "file:///x.png"}, {"filename", "a.zip"}, {"md5", "m"},
                           {"label", label}, {"id", name}, {"size", 3.5}, {"modId", "g"}};
    };
    folder.write("CloudModelTemplate/CloudModel.dat",
                 QJsonDocument(QJsonArray{cached("Tree", "100"), cached("Arch", "10"), cached("Tree", "100")})
                     .toJson()
                     .toStdString());
    CCloudModelCtrl library(path(""));
    QSignalSpy changed(&library, &CCloudModelCtrl::modelsChanged);
    library.Init();
    // Loading the cache is announced once for all entries, not once for each.
    EXPECT_EQ(changed.count(), 1);
    // Three entries count as two because the equal Tree entries are counted once. With no total
    // from the service yet, the cloud count is 0 less these 2.
    EXPECT_EQ(library.localCount(), 2);
    EXPECT_EQ(library.cloudCount(), -2);
    // Filter 2 shows the downloaded entries, which here are the same as filter 0 shows, and filter
    // 1 shows none of them. The category is not the label itself: 1 selects label 10 and 10
    // selects label 100, while 0 selects without regard to it.
    const struct {
        int filterKey;
        int category;
        QStringList names;
    } views[] = {{0, 0, {"Arch", "Tree", "Tree"}},
                 {2, 0, {"Arch", "Tree", "Tree"}},
                 {1, 0, {}},
                 {0, 1, {"Arch"}},
                 {0, 10, {"Tree", "Tree"}},
                 {2, 10, {"Tree", "Tree"}}};
    for (const auto& view : views) {
        // Both filters are set in each round, so no row depends on what the one before it left
        // behind.
        library.setFilterKey(view.filterKey);
        library.setCategory(view.category);
        EXPECT_EQ(namesOf(library.models()), view.names) << view.filterKey << "," << view.category;
    }
    EXPECT_EQ(library.entries()[0]->size(), 3.5);
    EXPECT_EQ(library.entries()[0]->modId(), "g");
    // Entries from the cache start as downloaded, without any answer from the service.
    EXPECT_EQ(library.entries()[0]->state(), CModelInfo::ModelInLocal);
}

TEST_F(ModelLibrary, AnEmptyPageEndsThePagingAndTheUnlistedDownloadsLeaveTheCatalogue) {
    // The service counts 65 templates but has only 30 by the second page.
    std::mutex lock;
    // Written by the service's handler and read by the test, which may be on different threads,
    // hence the lock around both uses.
    QStringList pages;
    LoopbackHttpServer service([&](web::http::http_request request) {
        const auto query = web::uri::split_query(request.request_uri().query());
        const auto value = [&](const char* key) {
            const auto found = query.find(utility::conversions::to_string_t(key));
            // A parameter missing from the query is recorded as 0.
            return found == query.end() ? 0 : std::stoi(found->second);
        };
        const int pageNo = value("pageNo");
        {
            std::lock_guard<std::mutex> guard(lock);
            pages.append(QString("%1,%2").arg(pageNo).arg(value("pageSize")));
        }
        QJsonArray list;
        // Only page 1 has entries, A01 to A30, while the count stays at 65 on each page. The
        // padding to two digits makes the fifth name match the cached A05.
        for (int i = 1; pageNo == 1 && i <= 30; ++i)
            list.append(QJsonObject{{"id", QString::number(i)}, {"name", QString("A%1").arg(i, 2, 10, QChar('0'))}});
        const QJsonObject body{{"code", 200}, {"data", QJsonObject{{"count", 65}, {"pageNo", pageNo}, {"list", list}}}};
        request.reply(web::http::status_codes::OK, QJsonDocument(body).toJson().toStdString(), "application/json");
    });
    ASSERT_TRUE(service.isOpen());
    const auto cached = [](const char* name) { return QJsonObject{{"name", name}, {"filename", "a.zip"}, {"label", "100"}}; };
    // A05 is also listed by the service and has to stay; Gone is not listed and has to be dropped.
    folder.write("CloudModelTemplate/CloudModel.dat",
                 QJsonDocument(QJsonArray{cached("A05"), cached("Gone")}).toJson().toStdString());
    // The address and token have to be in place before onShow starts the requests.
    qApp->setProperty("serverAddr", QString::fromStdWString(service.baseUri()));
    qApp->setProperty("token", "tok");
    CCloudModelCtrl library(path(""));
    library.Init();
    library.onShow();
    // The local count falls from 2 to 1 when Gone is dropped, which happens only after the paging
    // has ended, so this one wait covers the whole exchange.
    const bool pruned = waitUntil([&] { return library.localCount() == 1; }, 20000);
    // Cleared before the assertion, because a failed wait would return at once and leave both
    // properties set for later tests in the same process.
    qApp->setProperty("serverAddr", QVariant());
    qApp->setProperty("token", QVariant());
    ASSERT_TRUE(pruned);
    {
        std::lock_guard<std::mutex> guard(lock);
        // The first request asks for a single item to learn the count. A total of 65 at 30 a page
        // would call for three pages, but the empty second page stops the paging, so no "3,30"
        // follows.
        EXPECT_EQ(pages, (QStringList{"0,1", "1,30", "2,30"}));
    }
    QStringList names = namesOf(library.models());
    // Thirty and not 31: the cached A05 and the listed one are the same entry.
    EXPECT_EQ(names.size(), 30);
    EXPECT_EQ(names.count("A05"), 1);
    EXPECT_FALSE(names.contains("Gone"));
    // The cloud count is the service's total less the downloads, 65 - 1, and does not follow the
    // 30 entries that actually arrived.
    EXPECT_EQ(library.cloudCount(), 64);
    EXPECT_TRUE(library.serviceError().isEmpty());
}

/*
 * Drives the converter through native-model conversions, from the request for a BIM project and
 * its outline models to the glTF files on disk. The suite shares one local cloud service, while
 * each test has its own converter process, session and peer connection. A test publishes model
 * exports to the service or makes local projects in the converter's data, sends a request and then
 * compares the reply states, the entries and the log.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <string>
#include <vector>

#include "conversion/protocol/ConverterLaunchArgs.h"
#include "conversion/protocol/ConvertMessages.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "testing/conversion/ConversionFixtures.h"
#include "testing/conversion/ConverterPeer.h"
#include "testing/conversion/ConverterProgram.h"
#include "testing/qt/QtTestApp.h"
#include "testing/TempDir.h"

using ConvertProtocol::ConvertReply;
using ConvertProtocol::ConvertRequest;

namespace {

// Used both for publishing exports and in the converter's launch arguments, so the test and the
// program work with the same credentials.
constexpr const char* kToken = "tok-demo-0123456789";

// One local cloud service for the suite, holding the exports of the outline
// models the tests publish.
class ConverterZkg : public ::testing::Test
{
protected:
    static void SetUpTestSuite() {
        service = std::make_unique<LocalCloud::testing::ServerProcess>(LocalCloud::testing::TestSeed());
        ASSERT_TRUE(service->Started()) << service->Error();
    }
    // Destroys the service after the last test instead of leaving it to the destruction of static
    // objects at program exit.
    static void TearDownTestSuite() { service.reset(); }

    // Ends with a connected peer, so a test can send its request at once. The program has to be
    // started with the session name first, because the peer connects to the server named after it.
    void SetUp() override {
        qtTestApp();
        ASSERT_TRUE(WriteBoxZkg(inputs.file("box.zkg"), reason)) << reason;
        // The token travels on standard input, as the client sends it.
        ConvertProtocol::ConverterLaunchArgs args;
        args.sessionName = session;
        args.serverAddr = QString::fromStdString(service->Url());
        args.token = kToken;
        converter.start({QString::fromUtf8(args.toPublicArgument())}, args.secretsText());
        ASSERT_TRUE(peer.connectTo(ConverterProgram::serverName(session)));
    }

    // Each call takes a new GUID, so one file published twice gives two distinct outline models.
    // EXPECT is used because gtest's ASSERT macros cannot stand in a function that returns a
    // value.
    QString publishedOutline(const std::string& exportFile) {
        const QString guid = freshSessionName();
        EXPECT_TRUE(PublishModelExport(service->Url(), kToken, guid, exportFile, reason)) << reason;
        return guid;
    }

    QString localProject(const QString& type) {
        const QString guid = freshSessionName();
        EXPECT_TRUE(MakeLocalProject(converter.dataRoot(), guid, type, reason)) << reason;
        return guid;
    }

    // Returns every reply the peer holds, not just the final one. Callers compare the whole list
    // of states, so a final reply that did not come shows up there.
    std::vector<ConvertReply> convert(const QString& bim, const QStringList& outlines, bool asComp = false) {
        peer.send(ConvertRequest::zkg(comp, bim, outlines, asComp).toJson());
        peer.waitForFinalReply();
        return peer.replies();
    }

    // The canonical path has symbolic links resolved, to match the text the converter reports as
    // "vxmPath". The closing slash lets a child's file name be appended directly.
    QString outlineFolder(const QString& outline) const {
        return QFileInfo(converter.folder()).canonicalFilePath() + "/zkgData/" + comp + "/" + outline + "/";
    }

    static std::unique_ptr<LocalCloud::testing::ServerProcess> service;
    std::string reason;
    TempDir inputs{"zk-converter-zkg"};
    QString session = freshSessionName();
    // Has to stay below session, since members are initialized in the order of declaration and
    // this one copies it. A test may change it afterwards without touching the session or the
    // connection.
    QString comp = session;
    ConverterProgram converter{ZK_VXMCONVERTER};
    ConverterPeer peer;
};

std::unique_ptr<LocalCloud::testing::ServerProcess> ConverterZkg::service;

// Reduces the replies to their states, so one comparison checks their number and order: {0, 2} is
// waiting then converted, {0, 3} is waiting then failed.
std::vector<int> statesOf(const std::vector<ConvertReply>& replies) {
    std::vector<int> states;
    for (const ConvertReply& reply : replies) states.push_back(reply.state);
    return states;
}

}  // namespace

TEST_F(ConverterZkg, TheBimProjectMustBeALocalBimProject) {
    struct Case {
        const char* name;
        QString bim;
        QString logLine;
    };
    // The two cases fail at different steps: a GUID without a project fails the project lookup,
    // while a project of type "MODEL" gets past that and fails with a later message.
    const std::vector<Case> cases = {
        {"unknown", freshSessionName(), "get bim proj failed"},
        {"a model project", localProject("MODEL"), "get bim proj mgr failed"},
    };
    for (const Case& test : cases) {
        peer.send(ConvertRequest::zkg(comp, test.bim, {freshSessionName()}, false).toJson());
        ASSERT_TRUE(peer.waitForReplies(1)) << test.name;
        const ConvertReply reply = peer.replies().back();
        EXPECT_EQ(reply.state, 3) << test.name;
        EXPECT_EQ(reply.compGuid, comp) << test.name;
        EXPECT_EQ(reply.bimGuid, test.bim) << test.name;
        EXPECT_TRUE(reply.gltfFiles.isEmpty()) << test.name;
        EXPECT_TRUE(converter.logText().contains(test.logLine)) << test.name;
        // Both cases use one connection. Without this the next waitForReplies(1) would be
        // satisfied by the old reply.
        peer.clearReplies();
    }
}

TEST_F(ConverterZkg, AnEmptyOutlineListIsConvertedAtOnce) {
    const std::vector<ConvertReply> replies = convert(localProject("BIM"), {});
    EXPECT_EQ(statesOf(replies), (std::vector<int>{0, 2}));
    for (const ConvertReply& reply : replies) EXPECT_TRUE(reply.gltfFiles.isEmpty());
}

TEST_F(ConverterZkg, EachOutlineModelIsDownloadedAndConvertedToGltfInOrder) {
    // The same export under two GUIDs: the models are alike, so only the GUIDs and folders tell
    // whether the entries keep the order of the request.
    const QStringList outlines = {publishedOutline(inputs.file("box.zkg")), publishedOutline(inputs.file("box.zkg"))};
    const std::vector<ConvertReply> replies = convert(localProject("BIM"), outlines, true);
    ASSERT_EQ(statesOf(replies), (std::vector<int>{0, 2})) << converter.logText().toStdString();
    const QJsonArray entries = replies.back().gltfFiles;
    ASSERT_EQ(entries.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject entry = entries.at(i).toObject();
        EXPECT_EQ(entry.value("vxmGuid").toString(), outlines.at(i));
        EXPECT_EQ(entry.value("vxmPath").toString(), outlineFolder(outlines.at(i)));
        // The children are file names relative to "vxmPath", joined by commas. Splitting an empty
        // text still gives one empty name, which then fails the ".gltf" check.
        const QStringList childs = entry.value("childs").toString().split(',');
        ASSERT_FALSE(childs.isEmpty());
        for (const QString& child : childs) {
            EXPECT_TRUE(child.endsWith(".gltf")) << child.toStdString();
            EXPECT_TRUE(QFileInfo::exists(outlineFolder(outlines.at(i)) + child)) << child.toStdString();
        }
    }
    EXPECT_TRUE(converter.logText().contains("convert bim proj ok"));
}

TEST_F(ConverterZkg, AFailedDownloadStopsBeforeAnyConversion) {
    const QString first = publishedOutline(inputs.file("box.zkg"));
    const QString unknown = freshSessionName();
    const std::vector<ConvertReply> replies = convert(localProject("BIM"), {first, unknown});
    EXPECT_EQ(statesOf(replies), (std::vector<int>{0, 3}));
    EXPECT_TRUE(replies.back().gltfFiles.isEmpty());
    // These two checks show the order of work: the first export was already downloaded, yet it has
    // no output folder, because the second download failed before any conversion began.
    EXPECT_TRUE(QFileInfo::exists(converter.zkgRoot() + "/" + comp + "/" + first + ".zkg"));
    EXPECT_FALSE(QDir(outlineFolder(first)).exists());
    EXPECT_TRUE(converter.logText().contains("download bim proj failed: " + unknown));
}

TEST_F(ConverterZkg, AFailedConversionKeepsTheEntriesBeforeIt) {
    // This text can be published and downloaded like a model, so the failure comes from the
    // conversion step and not from the download.
    inputs.write("damaged.zkg", "no native model");
    const QString first = publishedOutline(inputs.file("box.zkg"));
    const QString damaged = publishedOutline(inputs.file("damaged.zkg"));
    // Converted as components: the outline pass then skips its refinements.
    const std::vector<ConvertReply> replies = convert(localProject("BIM"), {first, damaged}, true);
    EXPECT_EQ(statesOf(replies), (std::vector<int>{0, 3}));
    ASSERT_EQ(replies.back().gltfFiles.size(), 1);
    EXPECT_EQ(replies.back().gltfFiles.at(0).toObject().value("vxmGuid").toString(), first);
    EXPECT_TRUE(converter.logText().contains("convert zkg to gltf failed: "));
}

TEST_F(ConverterZkg, GuidsThatAreNoFolderNamesAreRefused) {
    // Only the component GUID in the request changes; the session keeps its valid name, so the
    // connection stands. The refusal comes without a waiting reply, hence the single state 3.
    comp = "../escape";
    const std::vector<ConvertReply> replies = convert(localProject("BIM"), {freshSessionName()});
    EXPECT_EQ(statesOf(replies), (std::vector<int>{3}));
    EXPECT_TRUE(converter.logText().contains("invalid guid ../escape"));
    // Joined to the zkgData folder, "../escape" would lead to a folder beside it, which is the one
    // looked for here.
    EXPECT_FALSE(QDir(converter.folder() + "/escape").exists());
}

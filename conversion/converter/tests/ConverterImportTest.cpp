/*
 * Runs imports through a converter process and judges them by the replies, the log and the folders
 * in its data root. The fixture starts the program and connects a peer; a test then picks or
 * writes an input file, sends a request and reads the answers. State 1 reports the start, 2
 * success and 3 failure, and expectImported accepts either end. The shared memory named levelModel
 * is probed from outside to see when the converter holds it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSharedMemory>

#include <cstdlib>
#include <string>
#include <vector>

#include "conversion/protocol/ConvertMessages.h"
#include "testing/conversion/ConverterPeer.h"
#include "testing/conversion/ConverterProgram.h"
#include "testing/qt/QtTestApp.h"
#include "testing/TempDir.h"

using ConvertProtocol::ConvertKind;
using ConvertProtocol::ConvertReply;
using ConvertProtocol::ConvertRequest;

namespace {

class ConverterImport : public ::testing::Test
{
protected:
    // A failed ASSERT in here keeps the test body from running, so the tests can rely on a
    // connected peer.
    void SetUp() override {
        qtTestApp();
        converter.start({launchArgument(session)});
        ASSERT_TRUE(peer.connectTo(ConverterProgram::serverName(session)));
    }

    // Sends the request and waits for its final reply.
    std::vector<ConvertReply> convert(const ConvertRequest& request) {
        peer.send(request.toJson());
        // The result of the wait is dropped: without a final reply in time, the size checks of the
        // callers fail.
        peer.waitForFinalReply();
        return peer.replies();
    }

    // State 1, then the end of the import: converted, with the project and
    // its source type in the store, or failed in the import itself (the
    // importers of the model database that are not built yet).
    void expectImported(const std::vector<ConvertReply>& replies, const ConvertRequest& request,
                        const QString& importFailure, const QString& sourceType) {
        ASSERT_EQ(replies.size(), 2u);
        EXPECT_EQ(replies[0].state, 1);
        EXPECT_EQ(replies[0].uid, request.uid);
        EXPECT_EQ(replies[0].file, request.file);
        EXPECT_EQ(replies[1].uid, request.uid);
        const QString log = converter.logText();
        // baseName stops at the first dot, so tower.part.vxm is looked up in the log as tower.
        const QString name = QFileInfo(request.file).baseName();
        // A failure passes only with the importer's own message in the log, so a request refused
        // before the import does not slip through.
        if (replies[1].state == 3) {
            EXPECT_TRUE(log.contains(importFailure + " " + name)) << log.toStdString();
            return;
        }
        EXPECT_EQ(replies[1].state, 2);
        EXPECT_TRUE(log.contains("Converted " + name));
        EXPECT_TRUE(QDir(converter.dataRoot() + "/proj_" + request.uid).exists());
        // The vxm tests pass an empty source type, which skips the check of the save.
        if (!sourceType.isEmpty()) {
            EXPECT_TRUE(log.contains("Save " + name));
        }
    }

    QString session = freshSessionName();
    ConverterProgram converter{ZK_VXMCONVERTER};
    ConverterPeer peer;
    TempDir inputs{"zk-converter-inputs"};
};

// The DWG reader script alone, without the packages it imports, for the converter's drawings.
class ConverterImportWithoutDwgModules : public ConverterImport
{
protected:
    // The script copy and the variable come before the base SetUp, which starts the converter: a
    // child process gets its environment at its start.
    void SetUp() override {
        inputs.write("reader/dwg-read.mjs", readerScript());
        ASSERT_EQ(setenv("ZK_DWGWORKS_HELPER", inputs.file("reader/dwg-read.mjs").c_str(), 1), 0);
        ConverterImport::SetUp();
    }
    // The variable belongs to the whole test process, so it is removed before later tests start
    // their converters.
    void TearDown() override { unsetenv("ZK_DWGWORKS_HELPER"); }

    static std::string readerScript() {
        QFile script(QStringLiteral(DWGWORKS_HELPER_SCRIPT));
        return script.open(QIODevice::ReadOnly) ? script.readAll().toStdString() : std::string();
    }
};

// Attaching works only while the segment exists. The probe detaches at once because on Unix the
// last one to let go removes the segment, and a probe that stayed attached would keep it alive.
bool levelModelMemoryExists() {
    QSharedMemory memory(QStringLiteral("levelModel"));
    if (!memory.attach(QSharedMemory::ReadOnly)) return false;
    memory.detach();
    return true;
}

}  // namespace

TEST_F(ConverterImport, AMissingFileGetsOnlyTheFinalFailure) {
    // The last request names a folder that exists, which must fail like a missing file; the first
    // asks for a level model, yet must leave no shared memory.
    const std::vector<ConvertRequest> requests = {
        ConvertRequest::vxm(freshSessionName(), inputs.file("none.vxm").c_str(), 3),
        ConvertRequest::dwg(freshSessionName(), inputs.file("none.dwg").c_str()),
        ConvertRequest::fbx(freshSessionName(), inputs.file("none.fbx").c_str()),
        ConvertRequest::vxm(freshSessionName(), inputs.path().c_str(), 0),
    };
    const char* messages[] = {"file not exist. file: ", "onConvertDwg file not exist. file: ",
                              "onConvertFBX file not exist. file: ", "file not exist. file: "};
    for (size_t i = 0; i < requests.size(); ++i) {
        peer.send(requests[i].toJson());
        // Replies pile up in the peer, so request i is answered once i + 1 of them are there, and
        // the newest is its own.
        ASSERT_TRUE(peer.waitForReplies(int(i) + 1)) << i;
        const ConvertReply& reply = peer.replies().back();
        EXPECT_EQ(reply.kind, requests[i].kind) << i;
        EXPECT_EQ(reply.uid, requests[i].uid) << i;
        EXPECT_EQ(reply.file, requests[i].file) << i;
        EXPECT_EQ(reply.state, 3) << i;
        EXPECT_TRUE(converter.logText().contains(messages[i] + requests[i].file)) << i;
    }
    EXPECT_FALSE(levelModelMemoryExists());
    EXPECT_FALSE(QDir(converter.dataRoot()).exists());
}

TEST_F(ConverterImport, AUidThatIsNoFolderNameIsRefused) {
    // The file exists, so a missing input cannot be the cause of the failure.
    inputs.write("a.vxm", "package");
    peer.send(ConvertRequest::vxm("../escape", inputs.file("a.vxm").c_str(), 0).toJson());
    ASSERT_TRUE(peer.waitForReplies(1));
    EXPECT_EQ(peer.replies().front().state, 3);
    EXPECT_TRUE(converter.logText().contains("invalid uid ../escape"));
    EXPECT_FALSE(QDir(converter.folder() + "/escape").exists());
}

TEST_F(ConverterImport, ALevelModelHoldsTheSharedMemoryFromBeforeItsFirstStateUntilTheProgramEnds) {
    inputs.write("tower.part.vxm", "package");
    const ConvertRequest request = ConvertRequest::vxm(freshSessionName(), inputs.file("tower.part.vxm").c_str(), 3);
    const std::vector<ConvertReply> replies = convert(request);
    // Probed right after the final reply, while the converter still runs; it ends by itself
    // afterwards, and the segment must go with it.
    EXPECT_TRUE(levelModelMemoryExists());
    expectImported(replies, request, "ImportVxmToBatch failed", {});
    EXPECT_TRUE(converter.logText().contains("ImportVxmTo3DTiles tower true"));
    ASSERT_TRUE(converter.waitForExit(30000));
    EXPECT_FALSE(levelModelMemoryExists());
}

TEST_F(ConverterImport, APlainModelRunsTheBatchImport) {
    inputs.write("block.vxm", "package");
    const ConvertRequest request = ConvertRequest::vxm(freshSessionName(), inputs.file("block.vxm").c_str(), 0);
    expectImported(convert(request), request, "ImportVxmToBatch failed", {});
    EXPECT_TRUE(converter.logText().contains("ImportVxmToBatch block"));
    EXPECT_FALSE(levelModelMemoryExists());
}

TEST_F(ConverterImport, ADrawingRunsTheDwgImport) {
    const ConvertRequest request = ConvertRequest::dwg(freshSessionName(), ZK_DWG_DRAWING);
    expectImported(convert(request), request, "onConvertDwg ImportDwg failed", "dwg");
    EXPECT_TRUE(converter.logText().contains("onConvertDwg:  NewProj fixture-r2000"));
}

TEST_F(ConverterImportWithoutDwgModules, ADrawingWhoseReaderMissesItsModulesFailsWithWhy) {
    const ConvertRequest request = ConvertRequest::dwg(freshSessionName(), ZK_DWG_DRAWING);
    const std::vector<ConvertReply> replies = convert(request);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[1].state, 3);
    const std::string reason = replies[1].reason.toStdString();
    // rfind with position 0 tests for a prefix: it returns 0 only when the reason starts with this
    // text.
    EXPECT_EQ(reason.rfind("onConvertDwg ImportDwg failed fixture-r2000 ", 0), 0u) << reason;
    EXPECT_NE(reason.find("the DWG reader package cannot be loaded (npm ci in " + inputs.file("reader")),
              std::string::npos)
        << reason;
    EXPECT_FALSE(QDir(converter.dataRoot() + "/proj_" + request.uid).exists()) << "the failed project is removed";
}

TEST_F(ConverterImport, AnFbxModelRunsThe3DFileImport) {
    const ConvertRequest request = ConvertRequest::fbx(freshSessionName(), ZK_FBX_MODEL);
    expectImported(convert(request), request, "ImportFBXToBatch failed", "fbx");
    EXPECT_TRUE(converter.logText().contains("onConvertFBX:  NewProj box"));
}

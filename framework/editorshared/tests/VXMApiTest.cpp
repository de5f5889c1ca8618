/*
 * Tests VXMApi over HTTP against one local service process that the whole suite shares, and
 * against scripted servers that give a fixed answer or none. SetUp points the client at the shared
 * service before each test, and a test that wants a scripted server calls init again. The
 * operations table lets one loop drive nine calls through the same kind of failure, with their
 * results landing in lastText, lastList and lastProgress. Captured log messages and lastFailure
 * then tell a failed request from a refused answer.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <memory>

#include "framework/editorshared/VXMApi.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "testing/TempDir.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"
#include "testing/qt/ScriptedHttpServer.h"

using EditorShared::VXMApi;
using LocalCloud::testing::JsonOf;
using LocalCloud::testing::ServerProcess;

namespace {

// The batchInsert address in SetUpTestSuite spells out the same token, so the two must change
// together.
const QString demoToken = QStringLiteral("tok-demo-0123456789");
const std::string demoSession = "sid-demo-0123456789";

// Created in SetUpTestSuite and deleted in TearDownTestSuite, so what one test stores on the
// service is still there for the next.
ServerProcess* server = nullptr;

QString serverUrl() { return QString::fromStdString(server->Url()); }

// A call of the client with fixed arguments, the route it reaches and the log
// texts it gives when the request fails or the answer is refused.
struct Operation {
    const char* name;
    const char* method;
    const char* route;
    const char* failed;
    const char* refused;
    std::function<bool()> run;
};

// Targets for the results of the operations, global because run takes no arguments. SetUp gives
// them marker values, so a test can tell a call that wrote nothing from one that wrote an empty
// result.
QString lastText;
QJsonArray lastList;
double lastProgress = -1;

// The table is built anew on each call, and its rows write to the globals above. The log texts
// must match the client's letter for letter, even where they carry another name than the row, as
// getVxmStatusOfBimProj does for getConvertVxmInfoBimProj. GetWebConsoleUrl has to stay the first
// row, because the session key test picks it by index 0.
std::vector<Operation> operations() {
    return {
        {"GetWebConsoleUrl", "GET", "/v1.0/service/bp/project/dashboardLoginUrl", "GetWebConsoleUrl faild:",
         "GetWebConsoleUrl error:", [] { return VXMApi::GetWebConsoleUrl(lastText); }},
        {"GetWebProjUrl", "GET", "/v1.0/service/bp/project/webPreviewUrl", "GetWebProjUrl faild:",
         "GetWebProjUrl error:", [] { return VXMApi::GetWebProjUrl("cim", lastText); }},
        {"SetProjNameToService", "POST", "/v1.0/service/bp/project/setProjectName", "SetProjNameToService faild:",
         "SetProjNameToService error:", [] { return VXMApi::SetProjNameToService("cim", "City"); }},
        {"delVxmConvert", "GET", "/v1.0/service/rf/vxm/cancel", "delVxmConvert faild:", "delVxmConvert error:",
         [] { return VXMApi::delVxmConvert("00000000-0000-0000-0000-000000000000"); }},
        {"getConvertFailedList", "GET", "/v1.0/service/rf/vxm/trans/bim/failList", "getConvertFailedList faild:",
         "getConvertFailedList error:", [] { return VXMApi::getConvertFailedList("bim", lastList); }},
        {"getConvertVxmInfoBimProj", "GET", "/v1.0/service/rf/vxm/trans/bim", "getVxmStatusOfBimProj faild:",
         "getVxmStatusOfBimProj error:", [] { return VXMApi::getConvertVxmInfoBimProj("bim", lastList); }},
        {"getVxmConvertProcess", "GET", "/v1.0/service/rf/vxm/progress", "getVxmConvertProcess faild:",
         "getVxmConvertProcess not contains data:",
         [] { return VXMApi::getVxmConvertProcess("00000000-0000-0000-0000-000000000000", lastProgress); }},
        {"getVxmInfoByBimProj", "POST", "/v1.0/service/bp/project/findVxmVoByBimIds", "getVxmInfoByBimProj faild:",
         "getVxmInfoByBimProj error:", [] { return VXMApi::getVxmInfoByBimProj("bim", lastList); }},
        {"vxmSave", "POST", "/v1.0/service/rf/vxm/save", "vxm/save faild:", "vxm/save error not contains data!",
         [] {
             QJsonObject record{{"projectId", "bim"}, {"path", "bim/none.vxm"}, {"md5", QString(32, '0')},
                                {"type", "1"}};
             return VXMApi::vxmSave(record, lastText);
         }},
    };
}

// Arms one fault for the next request of the route.
void arm(const Operation& operation, const std::string& reply) {
    // The reply is a bare JSON member that is spliced into the object. For the first row and
    // "status":500 the result is
    // {"method":"GET","pathPrefix":"/v1.0/service/bp/project/dashboardLoginUrl","count":1,"status":500}.
    // Matching by prefix also covers routes that go on with an id or a query.
    const std::string fault = std::string(R"({"method":")") + operation.method + R"(","pathPrefix":")" +
                              operation.route + R"(","count":1,)" + reply + "}";
    // A failed ASSERT leaves only this helper; the calling test goes on and then reports its own
    // failures as well.
    ASSERT_EQ(server->Admin("POST", "/_admin/faults", fault).status, 200);
}

bool logged(const QtMessageCapture& log, const char* text) { return log.count(QString::fromUtf8(text)) > 0; }

// Every message, one a line, for failure reports.
std::string logText(const QtMessageCapture& log) {
    std::string text;
    for (const auto& message : log.messages()) text += message.text.toStdString() + "\n";
    return text;
}

// No message carries the token or the session key.
void expectNoSecrets(const QtMessageCapture& log) {
    // Looks at all messages captured since the last clear, so call it before the log is cleared
    // for the next operation.
    for (const auto& message : log.messages()) {
        EXPECT_FALSE(message.text.contains(demoToken)) << message.text.toStdString();
        EXPECT_FALSE(message.text.contains(QString::fromStdString(demoSession))) << message.text.toStdString();
    }
}

// The file is flushed and closed when the QFile goes out of scope, so the returned path can be
// read at once. It stays valid only as long as the caller keeps the TempDir.
QString writeFile(const TempDir& folder, const char* name, const QByteArray& content) {
    const QString path = QString::fromStdString((folder.path() / name).string());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

// Lower-case hex, 32 characters, the form in which uploadVxm is expected to report its digest.
QString md5Of(const QByteArray& content) {
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
}

// Gives each test a freshly configured client and its own log, on top of the service shared by the
// suite. The client's settings are static, so whatever a test changes through init or
// setTransferTimeout lasts until the next SetUp.
class VXMApiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qtTestApp();
        server = new ServerProcess(LocalCloud::testing::TestSeed());
        ASSERT_TRUE(server->Started()) << server->Error();
        // The two projects used throughout: "cim" for preview and renaming, "bim" for packages and
        // conversions.
        const std::string projects = R"([{"id":"cim","name":"City","type":"CIM"},{"id":"bim","name":"Bim","type":"BIM"}])";
        ASSERT_EQ(server->Send("POST", "/v1.0/service/bp/project/batchInsert?access_token=tok-demo-0123456789",
                               projects)
                      .status,
                  200);
        // The tests move a conversion on themselves through setState, so the states and progress
        // values they expect do not depend on timing.
        ASSERT_EQ(server->Admin("POST", "/_admin/config", R"({"vxmMode":"manual"})").status, 200);
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        VXMApi::init(serverUrl(), demoToken);
        // Undoes the 300 ms that the timeout test sets.
        VXMApi::setTransferTimeout(30000);
        lastText = "unchanged";
        lastList = QJsonArray{"unchanged"};
        lastProgress = -1;
    }
    // A fault that no request used up would otherwise hit the first matching call of a later test.
    void TearDown() override { server->Admin("DELETE", "/_admin/faults"); }

    // Uploads a package into the BIM project and saves its record; the conversion id.
    QString uploadAndSave(const QByteArray& content, const QString& serverPath) {
        // The package has to exist only during the upload, so the folder may vanish when this
        // function returns.
        TempDir folder("vxmapi");
        QString md5;
        // EXPECT is used here because ASSERT needs a function that returns void. A failure
        // therefore does not stop the helper, and the caller checks the id it gets.
        EXPECT_TRUE(VXMApi::uploadVxm(writeFile(folder, "package.vxm", content), "bim", serverPath, md5));
        EXPECT_EQ(md5, md5Of(content));
        // The path and md5 are those of the upload just made, which ties the record to the stored
        // package. Status 6 is what a later listing gives back as the string "6".
        QJsonObject record{{"projectId", "bim"}, {"path", serverPath}, {"name", "package"}, {"md5", md5},
                           {"oldModelId", ""}, {"status", 6},        {"origin", "editor"}, {"type", "1"}};
        QString id;
        EXPECT_TRUE(VXMApi::vxmSave(record, id));
        return id;
    }
    void setState(const QString& id, const std::string& state) {
        ASSERT_EQ(server->Admin("POST", "/_admin/vxm/" + id.toStdString(), state).status, 200);
    }

    // Belongs to the fixture object, which is new for each test, so messages of earlier tests
    // never count here.
    QtMessageCapture log;
};

TEST_F(VXMApiTest, WebAddressesAndRenameAgainstTheService) {
    ASSERT_TRUE(VXMApi::GetWebConsoleUrl(lastText));
    EXPECT_TRUE(lastText.startsWith(serverUrl() + "/web/console?ticket=")) << lastText.toStdString();
    ASSERT_TRUE(VXMApi::GetWebProjUrl("cim", lastText));
    EXPECT_TRUE(lastText.startsWith(serverUrl() + "/web/preview/cim?ticket=")) << lastText.toStdString();
    EXPECT_FALSE(VXMApi::GetWebProjUrl("nowhere", lastText));
    EXPECT_TRUE(logged(log, "GetWebProjUrl error:"));

    ASSERT_TRUE(VXMApi::SetProjNameToService("cim", "Renamed city"));
    // Reads the name back with a plain request to the service, so the check does not rest on the
    // client under test.
    const auto record = JsonOf(server->Send("GET", "/v1.0/service/bp/project/find?id=cim&access_token=" +
                                                       demoToken.toStdString()));
    EXPECT_EQ(record.at("data").at("name").as_string(), "Renamed city");
    EXPECT_FALSE(VXMApi::SetProjNameToService("nowhere", "x"));

    // GETs announce a form body they do not carry; POSTs send indented JSON.
    const auto journal = server->Journal();
    // The flags keep the loop from passing without having checked anything, in case neither route
    // is in the journal.
    bool sawGet = false, sawPost = false;
    for (const auto& entry : journal.as_array()) {
        const auto& values = entry.at("headers").at("values");
        // A missing header becomes an empty string and so fails the comparison below instead of
        // throwing on the lookup.
        const std::string type = values.has_field("content-type") ? values.at("content-type").as_string() : "";
        if (entry.at("route").as_string() == "/v1.0/service/bp/project/dashboardLoginUrl") {
            sawGet = true;
            EXPECT_EQ(type, "application/x-www-form-urlencoded");
        }
        if (entry.at("route").as_string() == "/v1.0/service/bp/project/setProjectName") {
            sawPost = true;
            EXPECT_EQ(type, "application/json");
        }
    }
    EXPECT_TRUE(sawGet && sawPost);
}

// The editor's own form: no token, the session key in the server address.
TEST_F(VXMApiTest, SessionKeyInTheServerAddressAuthenticatesAndStaysOutOfTheLog) {
    VXMApi::init(serverUrl() + QString::fromStdString("/s/" + demoSession), QString());
    ASSERT_TRUE(VXMApi::GetWebConsoleUrl(lastText));
    // The successful call above shows that the session key is accepted. This failure makes the
    // client log an error about a request whose address holds the key, which is where it could
    // leak into the text.
    arm(operations()[0], R"("status":500)");
    EXPECT_FALSE(VXMApi::GetWebConsoleUrl(lastText));
    EXPECT_TRUE(logged(log, "GetWebConsoleUrl faild:"));
    expectNoSecrets(log);
}

TEST_F(VXMApiTest, PackageUploadedSavedFollowedAndCancelled) {
    // The bytes 1 and 2 make the content more than plain text, and the space in the server path
    // has to survive the upload and the save.
    const QByteArray content = "package bytes \x01\x02";
    const QString id = uploadAndSave(content, "bim/models/a b.vxm");
    ASSERT_FALSE(id.isEmpty());

    ASSERT_TRUE(VXMApi::getVxmConvertProcess(id, lastProgress));
    EXPECT_EQ(lastProgress, 0);
    ASSERT_TRUE(VXMApi::getConvertVxmInfoBimProj("bim", lastList));
    ASSERT_EQ(lastList.size(), 1);
    EXPECT_EQ(lastList[0].toObject().value("id").toString(), id);
    // The number 6 that was saved comes back as a string.
    EXPECT_EQ(lastList[0].toObject().value("status").toString(), "6");

    setState(id, R"({"status":"3","progress":40})");
    ASSERT_TRUE(VXMApi::getVxmConvertProcess(id, lastProgress));
    EXPECT_EQ(lastProgress, 40);

    // State 4 moves the conversion into the failed list, which the next call reads.
    setState(id, R"({"status":"4"})");
    ASSERT_TRUE(VXMApi::getConvertFailedList("bim", lastList));
    ASSERT_EQ(lastList.size(), 1);
    EXPECT_EQ(lastList[0].toObject().value("id").toString(), id);

    ASSERT_TRUE(VXMApi::delVxmConvert(id));
    EXPECT_EQ(VXMApi::lastFailure(), "") << "a call that succeeded leaves no failure";
    ASSERT_TRUE(VXMApi::getConvertFailedList("bim", lastList));
    EXPECT_TRUE(lastList.isEmpty());
    // After the cancel the service has no progress for this id, so the call is refused for lack of
    // data.
    EXPECT_FALSE(VXMApi::getVxmConvertProcess(id, lastProgress));
    EXPECT_TRUE(logged(log, "getVxmConvertProcess not contains data:"));
}

TEST_F(VXMApiTest, ConvertedModelIsListedAndCannotBeCancelled) {
    const QString id = uploadAndSave("converted package", "bim/done.vxm");
    setState(id, R"({"status":"2"})");
    ASSERT_TRUE(VXMApi::getVxmInfoByBimProj("bim", lastList));
    // Exactly one entry relies on no earlier test having left a converted model in the project;
    // the test before this one cancels its own conversion.
    ASSERT_EQ(lastList.size(), 1);
    EXPECT_EQ(lastList[0].toObject().value("id").toString(), id);
    EXPECT_EQ(lastList[0].toObject().value("path").toString(), "bim/done.vxm");
    // In state 2 the service turns the cancel down, unlike the conversion in state 4 that the test
    // before this one cancels.
    EXPECT_FALSE(VXMApi::delVxmConvert(id));
    EXPECT_TRUE(logged(log, "delVxmConvert error:"));
}

TEST_F(VXMApiTest, SavingAPackageThatWasNeverUploadedFails) {
    QJsonObject record{{"projectId", "bim"}, {"path", "bim/missing.vxm"}, {"md5", QString(32, 'a')}, {"type", "1"}};
    EXPECT_FALSE(VXMApi::vxmSave(record, lastText));
    // The marker from SetUp is still there, so a refused save does not touch the id of the caller.
    EXPECT_EQ(lastText, "unchanged");
    EXPECT_TRUE(logged(log, "vxm/save error not contains data!"));
}

TEST_F(VXMApiTest, EveryCallFailsOnTheServiceErrorEnvelope) {
    for (const Operation& operation : operations()) {
        SCOPED_TRACE(operation.name);
        // The error sits in the JSON envelope, so the request itself succeeds and the client must
        // report the refused text, not the failed one.
        arm(operation, R"("envelope":{"code":404,"msg":"gone"})");
        // Without this, texts left by an earlier row could satisfy the checks of this one.
        log.clear();
        EXPECT_FALSE(operation.run());
        EXPECT_TRUE(logged(log, operation.refused));
        EXPECT_TRUE(VXMApi::lastFailure().startsWith(operation.refused)) << VXMApi::lastFailure().toStdString();
    }
    // After all nine refusals the markers from SetUp remain, which shows that none of the calls
    // wrote to its result.
    EXPECT_EQ(lastText, "unchanged");
    EXPECT_EQ(lastList, QJsonArray{"unchanged"});
    EXPECT_EQ(lastProgress, -1);
}

TEST_F(VXMApiTest, EveryCallFailsWithoutAValidToken) {
    VXMApi::init(serverUrl(), "tok-nobody-0123456789");
    for (const Operation& operation : operations()) {
        SCOPED_TRACE(operation.name);
        log.clear();
        EXPECT_FALSE(operation.run());
        // An unknown token also shows up as a refused answer, not as a failed request.
        EXPECT_TRUE(logged(log, operation.refused));
    }
}

TEST_F(VXMApiTest, EveryCallFailsOnAnInjectedServerError) {
    for (const Operation& operation : operations()) {
        SCOPED_TRACE(operation.name);
        // An HTTP error status makes the request itself fail, so the failed text is expected here
        // where the envelope test expects the refused one.
        arm(operation, R"("status":500)");
        log.clear();
        EXPECT_FALSE(operation.run());
        EXPECT_TRUE(logged(log, operation.failed));
        EXPECT_TRUE(log.count("server replied: Internal") > 0) << logText(log);
        // Qt's own error text names the address of the request, and that address carries the
        // token, so the client must not log it as it is.
        expectNoSecrets(log);
        EXPECT_TRUE(VXMApi::lastFailure().startsWith(operation.failed));
        EXPECT_TRUE(VXMApi::lastFailure().contains("server replied: Internal"));
    }
}

TEST_F(VXMApiTest, EveryCallEndsAfterTheTransferTimeoutWhenTheServiceDoesNotAnswer) {
    // No response is set, so this server accepts requests and leaves them open.
    ScriptedHttpServer silent;
    ASSERT_TRUE(silent.isListening());
    VXMApi::init(silent.url(), demoToken);
    VXMApi::setTransferTimeout(300);
    for (const Operation& operation : operations()) {
        SCOPED_TRACE(operation.name);
        log.clear();
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(operation.run());
        // The limit leaves a slow machine plenty of room above the 300 ms, yet lies below the
        // 30000 ms from SetUp, so a call that ignored the shorter timeout would fail here.
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_TRUE(logged(log, operation.failed));
        EXPECT_TRUE(log.count("no transfer for 300 ms") > 0);
    }
    // One request for each operation: nine calls, nine requests, so a call that timed out was not
    // sent again.
    EXPECT_EQ(silent.requests().size(), int(operations().size()));
}

TEST_F(VXMApiTest, EveryCallFailsOnAnAnswerThatIsNoJson) {
    ScriptedHttpServer html;
    // The page arrives as a successful HTTP response, so only parsing the body can reveal the
    // problem.
    html.setResponse(ScriptedHttpServer::okResponse("<html>maintenance</html>", "text/html"));
    VXMApi::init(html.url(), demoToken);
    for (const Operation& operation : operations()) {
        SCOPED_TRACE(operation.name);
        log.clear();
        EXPECT_FALSE(operation.run());
        EXPECT_TRUE(logged(log, "parse json failed:"));
    }
}

TEST_F(VXMApiTest, AnswerWithoutDataFailsWhereDataIsRequiredOnly) {
    ScriptedHttpServer scripted;
    scripted.setResponse(ScriptedHttpServer::okResponse(R"({"code":200,"msg":"ok"})"));
    VXMApi::init(scripted.url(), demoToken);
    EXPECT_FALSE(VXMApi::GetWebConsoleUrl(lastText));
    // A missing list counts as success and leaves the caller's list as it was, so a caller must
    // not take the list as refreshed merely because the call returned true.
    EXPECT_TRUE(VXMApi::getConvertFailedList("bim", lastList));
    EXPECT_EQ(lastList, QJsonArray{"unchanged"});
    EXPECT_TRUE(VXMApi::SetProjNameToService("cim", "x"));

    // The progress call looks for data and not at the code, so it succeeds even with code 500. The
    // string "12.5" is not converted to a number: progress goes from the marker -1 to 0, not to
    // 12.5.
    scripted.setResponse(ScriptedHttpServer::okResponse(R"({"code":500,"data":"12.5"})"));
    EXPECT_TRUE(VXMApi::getVxmConvertProcess("p", lastProgress));
    EXPECT_EQ(lastProgress, 0);
}

TEST_F(VXMApiTest, ValuesAreEncodedSoThatTheyCannotAddParametersOrPathSteps) {
    ScriptedHttpServer scripted;
    scripted.setResponse(ScriptedHttpServer::okResponse(R"({"code":200,"data":[]})"));
    VXMApi::init(scripted.url(), "tok");
    // Left unencoded, the "&" would start a second projectId parameter and the "#" would cut off
    // the rest of the address.
    ASSERT_TRUE(VXMApi::getConvertFailedList("p&projectId=other#x", lastList));
    ASSERT_TRUE(VXMApi::delVxmConvert("../../bp/project/delete"));
    ASSERT_EQ(scripted.requests().size(), 2);
    // In the value "&" becomes %26, "=" becomes %3D and "#" becomes %23, so it stays one
    // parameter.
    EXPECT_EQ(scripted.requests()[0].target(),
              "/v1.0/service/rf/vxm/trans/bim/failList?&access_token=tok&projectId=p%26projectId%3Dother%23x");
    // Each "/" becomes %2F, so the id remains a single path segment and the ".." steps lead
    // nowhere.
    EXPECT_EQ(scripted.requests()[1].target(),
              "/v1.0/service/rf//vxm/cancel/..%2F..%2Fbp%2Fproject%2Fdelete?&access_token=tok");
}

TEST_F(VXMApiTest, UploadRequestNamesTheEncodedServerPathAndTheFileDigest) {
    ScriptedHttpServer scripted;
    // Refuses the first step, the request for an upload address, so that its exact form can be
    // checked without any storage server.
    scripted.setResponse(ScriptedHttpServer::okResponse(R"({"code":401,"msg":"login expired"})"));
    VXMApi::init(scripted.url(), "tok");
    TempDir folder("vxmapi");
    const QByteArray content = "vxm";
    QString md5;
    EXPECT_FALSE(VXMApi::uploadVxm(writeFile(folder, "p.vxm", content), "bim", "models/a b.vxm", md5));
    // The digest is part of the request for the address, so it is computed first and reaches the
    // caller even when the upload fails.
    EXPECT_EQ(md5, md5Of(content));
    EXPECT_TRUE(log.count("getUploadUrl error") > 0 && log.count("login expired") > 0);
    // The refusal ends the upload: no second request follows.
    ASSERT_EQ(scripted.requests().size(), 1);
    EXPECT_EQ(scripted.requests()[0].target(), "/v1.0/service/rf/vxm/upload/url?&access_token=tok&projectId=bim&md5=" +
                                                   md5.toLatin1() + "&path=models%2Fa%20b.vxm");
    EXPECT_EQ(scripted.requests()[0].header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(VXMApiTest, UploadSendsExactlyTheGivenHeadersToHttpAddressesOnly) {
    ScriptedHttpServer storage;
    storage.setResponse(ScriptedHttpServer::okResponse("{}"));
    ScriptedHttpServer scripted;
    // Plays the service's part in the first step: it answers with the address to send the file to
    // and the headers to send along. The client then makes the second request, a PUT to that
    // address.
    const auto answerWith = [&](const QString& uploadUrl) {
        const QJsonObject data{{"uploadUrl", uploadUrl},
                               {"headers", QJsonArray{QJsonObject{{"name", "X-Upload-Token"}, {"value", "t1"}}}}};
        scripted.setResponse(ScriptedHttpServer::okResponse(
            QJsonDocument(QJsonObject{{"code", 200}, {"data", data}}).toJson(QJsonDocument::Compact)));
    };
    VXMApi::init(scripted.url(), "tok");
    TempDir folder("vxmapi");
    const QString file = writeFile(folder, "p.vxm", "content");
    QString md5;

    answerWith(storage.url() + "/put/slot?sig=abc");
    ASSERT_TRUE(VXMApi::uploadVxm(file, "bim", "bim/p.vxm", md5));
    ASSERT_EQ(storage.requests().size(), 1);
    // The query of the upload address must arrive unchanged.
    EXPECT_TRUE(storage.requests()[0].head.startsWith("PUT /put/slot?sig=abc "));
    EXPECT_EQ(storage.requests()[0].header("X-Upload-Token"), "t1");
    EXPECT_EQ(storage.requests()[0].body, "content");

    const QString local = QString::fromStdString((folder.path() / "written").string());
    // Qt's network classes can also write to file addresses, so without a check of the scheme the
    // upload would create this local file.
    answerWith(QUrl::fromLocalFile(local).toString());
    EXPECT_FALSE(VXMApi::uploadVxm(file, "bim", "bim/p.vxm", md5));
    EXPECT_FALSE(QFile::exists(local));
    EXPECT_TRUE(log.count("uploadFile error") > 0);
}

TEST_F(VXMApiTest, UnreadableFileFailsWithoutARequest) {
    ScriptedHttpServer scripted;
    VXMApi::init(scripted.url(), "tok");
    QString md5 = "unchanged";
    // The digest needs the content of the file, so a file that cannot be opened ends the call
    // before md5 is set or a request is sent.
    EXPECT_FALSE(VXMApi::uploadVxm("/nonexistent/p.vxm", "bim", "bim/p.vxm", md5));
    EXPECT_EQ(md5, "unchanged");
    EXPECT_TRUE(log.count("open file ") > 0);
    EXPECT_TRUE(scripted.requests().isEmpty());
}

}  // namespace

/*
 * Pins down the JSON form of requests, replies and launch arguments, and the rules for session
 * names and final states. The message tests send tables of cases through toJson and fromJson and
 * compare the result as compact text. That comparison is stable because QJsonObject keeps its keys
 * sorted, so the expected texts list their keys in alphabetical order.
 */
#include "conversion/protocol/ConvertMessages.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <string>
#include <vector>

#include "conversion/protocol/ConverterLaunchArgs.h"
#include "conversion/protocol/ConvertProtocol.h"

using namespace ConvertProtocol;

namespace {

// A text that is not a JSON object gives an empty object, so a slip in a case's text shows up as a
// message without a marker.
QJsonObject parse(const char* text) {
    return QJsonDocument::fromJson(text).object();
}

std::string compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace

TEST(ConvertRequest, EncodesEachKind) {
    struct Case {
        ConvertRequest request;
        const char* json;
    };
    // The four Vxm cases walk through the conversion types: 0 sets no flag, 1 and 2 give the same
    // text with the level flag, and 3 sets both.
    const std::vector<Case> cases = {
        {ConvertRequest::vxm("u1", "/d/a.vxm", 0),
         R"({"convertVxm":"","levelModel":false,"levelPerformanceFirst":false,"uid":"u1","vxmFile":"/d/a.vxm"})"},
        {ConvertRequest::vxm("u1", "/d/a.vxm", 1),
         R"({"convertVxm":"","levelModel":true,"levelPerformanceFirst":false,"uid":"u1","vxmFile":"/d/a.vxm"})"},
        {ConvertRequest::vxm("u1", "/d/a.vxm", 2),
         R"({"convertVxm":"","levelModel":true,"levelPerformanceFirst":false,"uid":"u1","vxmFile":"/d/a.vxm"})"},
        {ConvertRequest::vxm("u1", "/d/a.vxm", 3),
         R"({"convertVxm":"","levelModel":true,"levelPerformanceFirst":true,"uid":"u1","vxmFile":"/d/a.vxm"})"},
        {ConvertRequest::zkg("c", "b", {"g1", "g2"}, true),
         R"({"asComp":true,"bimGuid":"b","compGuid":"c","convertZkg":"","outlineModel":["g1","g2"]})"},
        {ConvertRequest::dwg("u2", "/d/p.dwg"), R"({"convertDwg":"","dwgFile":"/d/p.dwg","uid":"u2"})"},
        {ConvertRequest::fbx("u3", "/d/m.fbx"), R"({"convertFBX":"","fbxFile":"/d/m.fbx","uid":"u3"})"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(compact(test.request.toJson()), test.json);
        ConvertRequest back;
        ASSERT_TRUE(ConvertRequest::fromJson(test.request.toJson(), back)) << test.json;
        // Encoding the decoded request again must give the same text, which shows that reading
        // loses nothing that was written.
        EXPECT_EQ(compact(back.toJson()), test.json);
    }
}

TEST(ConvertRequest, DecodesByTheFirstMarkerAndReadsOnlyThatKind) {
    struct Case {
        const char* json;
        ConvertKind kind;
        QString uid;
        QString file;
        bool levelModel;
        QStringList outlines;
    };
    // The first three messages hold two markers, with the losing one written first, so the result
    // follows the fixed order of kinds and not the order in the text. In the Zkg case uid and file
    // stay empty although the message has them. The other cases have missing or wrongly typed
    // members, and the marker value "x" shows that a marker need not be empty.
    const std::vector<Case> cases = {
        {R"({"convertDwg":"","convertVxm":"","uid":"u","vxmFile":"v","dwgFile":"d"})", ConvertKind::Vxm, "u", "v",
         false, {}},
        {R"({"convertFBX":"","convertZkg":"","uid":"u","fbxFile":"f","outlineModel":["a"]})", ConvertKind::Zkg, "", "",
         false, {"a"}},
        {R"({"convertFBX":"","convertDwg":"","uid":"u","fbxFile":"f","dwgFile":"d"})", ConvertKind::Dwg, "u", "d",
         false, {}},
        {R"({"convertVxm":"x","uid":7,"vxmFile":null,"levelModel":"yes"})", ConvertKind::Vxm, "", "", false, {}},
        {R"({"convertVxm":"","levelModel":true})", ConvertKind::Vxm, "", "", true, {}},
        {R"({"convertZkg":"","outlineModel":"g"})", ConvertKind::Zkg, "", "", false, {"g"}},
        {R"({"convertZkg":"","outlineModel":{"g":1}})", ConvertKind::Zkg, "", "", false, {}},
        {R"({"convertZkg":"","outlineModel":["g",2]})", ConvertKind::Zkg, "", "", false, {"g", "2"}},
    };
    for (const Case& test : cases) {
        ConvertRequest request;
        ASSERT_TRUE(ConvertRequest::fromJson(parse(test.json), request)) << test.json;
        EXPECT_EQ(request.kind, test.kind) << test.json;
        EXPECT_EQ(request.uid, test.uid) << test.json;
        EXPECT_EQ(request.file, test.file) << test.json;
        EXPECT_EQ(request.levelModel, test.levelModel) << test.json;
        EXPECT_EQ(request.outlineModels, test.outlines) << test.json;
    }
    ConvertRequest none;
    // A uid and a file alone do not make a request, even though "vxmFile" hints at the kind.
    EXPECT_FALSE(ConvertRequest::fromJson(parse(R"({"uid":"u","vxmFile":"v"})"), none));
}

TEST(ConvertReply, CarriesTheIdentityOfItsRequestAndTheState) {
    struct Case {
        ConvertRequest request;
        int state;
        const char* json;
    };
    // The Vxm request is made with type 3, yet its reply shows no level flags, since a reply takes
    // over just the identity of the request. The Zkg reply carries its empty entry list as a text.
    const std::vector<Case> cases = {
        {ConvertRequest::vxm("u", "/a.vxm", 3), 1, R"({"convertState":1,"convertVxm":"","uid":"u","vxmFile":"/a.vxm"})"},
        {ConvertRequest::dwg("u", "/p.dwg"), 2, R"({"convertDwg":"","convertState":2,"dwgFile":"/p.dwg","uid":"u"})"},
        {ConvertRequest::fbx("u", "/m.fbx"), 3, R"({"convertFBX":"","convertState":3,"fbxFile":"/m.fbx","uid":"u"})"},
        {ConvertRequest::zkg("c", "b", {}, false), 2,
         R"({"bimGuid":"b","compGuid":"c","convertState":2,"convertZkg":"","gltfFile":"[\n]\n"})"},
    };
    for (const Case& test : cases) {
        const ConvertReply reply = ConvertReply::to(test.request, test.state);
        EXPECT_EQ(compact(reply.toJson()), test.json);
        ConvertReply back;
        ASSERT_TRUE(ConvertReply::fromJson(reply.toJson(), back));
        EXPECT_EQ(compact(back.toJson()), test.json);
    }
    // The cases above leave the reason empty and have no "reason" key at all; here it is set and
    // has to survive the round trip.
    ConvertReply failed = ConvertReply::to(ConvertRequest::dwg("u", "/p.dwg"), 3);
    failed.reason = "no entities";
    EXPECT_EQ(compact(failed.toJson()),
              R"({"convertDwg":"","convertState":3,"dwgFile":"/p.dwg","reason":"no entities","uid":"u"})");
    ConvertReply back;
    ASSERT_TRUE(ConvertReply::fromJson(failed.toJson(), back));
    EXPECT_EQ(back.reason, "no entities");
}

TEST(ConvertReply, NativeModelEntriesTravelAsTheTextOfAnArray) {
    ConvertReply reply = ConvertReply::to(ConvertRequest::zkg("c", "b", {"g"}, false), 2);
    reply.gltfFiles.append(QJsonObject{{"vxmGuid", "g"}, {"vxmPath", "/app/zkgData/c/g/"}, {"childs", "a.gltf,b.gltf"}});
    const QJsonObject message = reply.toJson();
    ASSERT_TRUE(message.value("gltfFile").isString());
    // Parsing the inner text by hand checks the form on the wire apart from fromJson, which is
    // tested next.
    EXPECT_EQ(QJsonDocument::fromJson(message.value("gltfFile").toString().toUtf8()).array(), reply.gltfFiles);

    ConvertReply back;
    ASSERT_TRUE(ConvertReply::fromJson(message, back));
    EXPECT_EQ(back.gltfFiles, reply.gltfFiles);

    // An unreadable entry text costs only the entries, the state is still read. Since back holds
    // an entry from the call before, this also shows that fromJson starts from an empty reply.
    ASSERT_TRUE(ConvertReply::fromJson(parse(R"({"convertZkg":"","gltfFile":"not json","convertState":3})"), back));
    EXPECT_TRUE(back.gltfFiles.isEmpty());
    EXPECT_EQ(back.state, 3);
    ASSERT_TRUE(ConvertReply::fromJson(parse(R"({"convertVxm":"","uid":"u"})"), back));
    // A missing state reads as 0, which is not a final state, so such a reply does not end a
    // conversion.
    EXPECT_EQ(back.state, 0);
    EXPECT_FALSE(ConvertReply::fromJson(parse(R"({"convertState":2})"), back));
}

TEST(ConverterLaunchArgs, KeepsTheSecretsOffTheCommandLine) {
    ConverterLaunchArgs args;
    args.token = "tok";
    args.serverAddr = "http://127.0.0.1:1";
    args.sessionName = "s";
    args.cookies = "c=1";
    EXPECT_EQ(args.toArgument().toStdString(),
              R"({"cookies":"c=1","serverAddr":"http://127.0.0.1:1","sessionName":"s","token":"tok"})");
    const QByteArray open = args.toPublicArgument();
    // The keys of the secrets stay in the public argument with empty texts, so the object has the
    // same four members either way.
    EXPECT_EQ(open.toStdString(), R"({"cookies":"","serverAddr":"http://127.0.0.1:1","sessionName":"s","token":""})");

    // Plays the part of the receiving side: it reads the public argument, then adds the secrets,
    // and must end with the full set of arguments.
    ConverterLaunchArgs read = ConverterLaunchArgs::fromObject(QJsonDocument::fromJson(open).object());
    read.takeSecrets(QJsonDocument::fromJson(args.secretsText()).object());
    EXPECT_EQ(read.toArgument(), args.toArgument());

    // A number is not a text, so takeSecrets keeps the token it already has. In fromObject below
    // there is no earlier value to keep, and the same kind of input reads as empty.
    read.takeSecrets(parse(R"({"token":5})"));
    EXPECT_EQ(read.token, "tok");
    const ConverterLaunchArgs odd = ConverterLaunchArgs::fromObject(parse(R"({"token":1,"sessionName":["x"]})"));
    EXPECT_TRUE(odd.token.isEmpty());
    EXPECT_TRUE(odd.sessionName.isEmpty());
}

TEST(ConvertProtocol, SessionNamesAreOnePathSegment) {
    // Dots are refused only when they make up the whole name, "." or "..", so "a.b" passes.
    for (const char* good : {"4c1f5c2e-8d1b-4a55-9f1e-2b3c4d5e6f70", "comp_1", "a.b"}) EXPECT_TRUE(isValidSessionName(good)) << good;
    // The last name holds a backslash, which is refused on every platform, also where it does not
    // separate folders.
    for (const char* bad : {"", ".", "..", "a/b", "/tmp/x", "..\\x"}) EXPECT_FALSE(isValidSessionName(bad)) << bad;
}

TEST(ConvertProtocol, FinalStatesAreConvertedAndFailed) {
    EXPECT_FALSE(isFinalState(0));
    EXPECT_FALSE(isFinalState(1));
    EXPECT_TRUE(isFinalState(2));
    EXPECT_TRUE(isFinalState(3));
    // The value 4 is StateCount, which marks the end of the list and is not a state that ends a
    // conversion.
    EXPECT_FALSE(isFinalState(4));
}

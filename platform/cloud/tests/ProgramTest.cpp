/*
 * Runs the server program as a separate process and checks what can be seen from outside it: exit
 * codes, printed usage, the listening address, file permissions and HTTP replies. A test that
 * needs a running server constructs its own ServerProcess, so clock shifts, armed faults and
 * journal entries belong to that test's server alone. Started() is asserted before any request,
 * because the port and URL are only useful once the server is up. Requests then go through Send,
 * through Admin for the control routes, or through RawConnection where the exact bytes on the
 * socket matter.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/cloud/tests/TransferTestSupport.h"

using namespace LocalCloud::testing;

namespace {

// GoogleTest builds a new fixture object for each test, so files written to folder_ by one test
// are not seen by the next.
class Program : public ::testing::Test
{
protected:
    // Only joins the name to the folder and creates nothing, which is why path("missing.json") can
    // stand for a file that does not exist.
    std::string path(const char* name) const { return (folder_.path() / name).string(); }

    TempDir folder_{"zk_cloud_program"};
};

// A socket listening on 127.0.0.1; its port is taken.
class Occupied
{
public:
    // Port 0 lets the kernel choose a free port, so the test does not depend on a fixed one. If
    // any call fails, port_ stays 0 and the test that uses the object must check for that.
    Occupied() : fd_(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The order matters: bind assigns the port, listen makes it refuse a second listener, and
        // getsockname reads back the number the kernel chose. The last call also writes to length,
        // so that variable cannot be const.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(fd_, 1) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    // Closing gives the port back, so the object has to live as long as the port is meant to be
    // taken.
    ~Occupied() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

// The local address of the socket listening on the port, from /proc/net/tcp.
std::string listeningAddress(int port)
{
    // This table holds IPv4 sockets only; a socket listening on IPv6 would not be found here.
    std::ifstream table("/proc/net/tcp");
    std::string line;
    char wanted[16];
    // The table prints ports as four uppercase hexadecimal digits, so port 8080 is searched for as
    // ":1F90".
    std::snprintf(wanted, sizeof wanted, ":%04X", port);
    while (std::getline(table, line)) {
        // The first four columns are enough. The heading line passes through here too, but its
        // fourth word is not a state code, so it never matches.
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        // State 0A is a listening socket; established connections on the same port have another
        // state and are passed over. An entry such as "0100007F:1F90" is split into its last five
        // characters, the port, and the address before them. The size check comes first so that
        // the subtraction cannot wrap.
        if (state == "0A" && local.size() > 5 && local.substr(local.size() - 5) == wanted)
            return local.substr(0, local.size() - 5);
    }
    // With no listener on the port the result is empty, which makes a comparison with an expected
    // address fail.
    return {};
}

// Exit code 2 stands for arguments, seeds and keys the program refuses, 3 for a data folder it
// cannot use, and 4 for a port it cannot listen on. The codes are kept apart so that a caller can
// tell the causes without reading any text.
TEST_F(Program, ExitCodesTellWhatWentWrong)
{
    // A regular file cannot have children, so using "file/inside" as the data folder fails
    // whatever rights the test runs with.
    folder_.write("file", "not a folder");
    // The text is well-formed JSON, so the refusal comes from the seed's content and not from its
    // syntax.
    folder_.write("bad-seed.json", R"({"users":[{"name":"x"}]})");
    // Declared in the test's own scope so that the port stays taken until the last case has run.
    Occupied occupied;
    ASSERT_NE(occupied.port(), 0);
    struct Case
    {
        std::vector<std::string> arguments;
        int exitCode;
    };
    // Each row expects one failure. Port 70000 lies above 65535, the largest TCP port, and is
    // refused as an argument with 2, whereas a valid port that is already in use gives 4.
    const Case cases[] = {
        {{}, 2},
        {{"--data"}, 2},
        {{"--data", path("d"), "--bogus"}, 2},
        {{"--data", path("d"), "--port", "70000"}, 2},
        {{"--data", path("d"), "--seed", path("missing.json")}, 2},
        {{"--data", path("d"), "--seed", path("bad-seed.json")}, 2},
        {{"--data", path("d"), "--update-key", path("missing.pem")}, 2},
        // A public key cannot sign.
        {{"--data", path("d"), "--update-key", UpdateTestPublicKeyFile()}, 2},
        {{"--data", path("file") + "/inside"}, 3},
        {{"--data", path("d"), "--port", std::to_string(occupied.port())}, 4},
    };
    for (const auto& c : cases) {
        // Joins the arguments for the failure message, since the exit code alone would not tell
        // which row failed.
        std::string shown;
        for (const auto& argument : c.arguments)
            shown += argument + " ";
        EXPECT_EQ(RunServerProgram(c.arguments), c.exitCode) << shown;
    }
}

// An unknown option makes the program exit early. The waiting side has to notice this, report it
// and collect the child process.
TEST_F(Program, AServerThatExitsBeforeItsReadyLineEndsTheWaitWithItsStatus)
{
    ServerProcess server(TestSeed(), {"--bogus"});
    EXPECT_FALSE(server.Started());
    // Started() being false does not say why; the word "exited" in the error ties the failure to
    // the process ending.
    EXPECT_NE(server.Error().find("exited"), std::string::npos) << server.Error();
    EXPECT_EQ(server.Pid(), -1) << "reaped";
}

TEST_F(Program, HelpPrintsTheUsage)
{
    // The program's output is directed to usage.txt, which is read back below. The assertion stops
    // the test if the run failed, since the file would then prove nothing.
    ASSERT_EQ(RunServerProgram({"--help"}, 30, path("usage.txt")), 0);
    const std::string usage = folder_.read("usage.txt");
    // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
    // test and not a search through the whole text.
    EXPECT_EQ(usage.rfind("Usage: LocalCloudServer --data DIR", 0), 0u) << usage;
    EXPECT_NE(usage.find("--parent-watch"), std::string::npos);
}

// The service answers an over-limit upload from its head, without waiting for
// (or keeping) its body, and serves requests sent in one piece in order.
TEST_F(Program, RefusesOverLimitBodiesFromTheHeadAndServesPipelinedRequests)
{
    ServerProcess server(TestSeed());
    ASSERT_TRUE(server.Started()) << server.Error();
    RawConnection upload(server.Port());
    // The announced length is 2^32 + 1. Cut down to 32 bits it would become 1 and slip under the
    // limit, so the value also checks that the length is kept in a wider type. No body byte
    // follows, so a server that waited for the body would not answer.
    ASSERT_TRUE(upload.Send("PUT /oss/put/x HTTP/1.1\r\nContent-Length: 4294967297\r\n\r\n"));
    const auto refused = upload.Replies(1);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].status, 413);

    const std::string rows = std::string(service) + "/bp/component/batchInsert?access_token=" + demoToken;
    const std::string body = R"([{"id":"c1","projectId":"p1"}])";
    const std::string find = std::string(service) + "/bp/component/find?id=c1&projectId=p1&access_token=" + demoToken;
    // A new connection is used because the first one still owes the body its head announced.
    RawConnection pipelined(server.Port());
    // Both requests go out in one write. Content-Length must match the body exactly, here 30
    // bytes, because the server finds the start of the GET by counting them.
    ASSERT_TRUE(pipelined.Send("POST " + rows + " HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) +
                               "\r\n\r\n" + body + "GET " + find + " HTTP/1.1\r\n\r\n"));
    const auto replies = pipelined.Replies(2);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(codeOf(JsonOf(replies[0])), 200) << replies[0].body;
    // The GET asks for the row that the POST before it inserts, so finding "c1" shows that the
    // requests were carried out in order and that the replies came back in the same order.
    EXPECT_EQ(JsonOf(replies[1]).at("data").at("id").as_string(), "c1") << replies[1].body;
}

TEST_F(Program, ListensOnLoopbackOnlyAndStopsCleanly)
{
    ServerProcess server(TestSeed());
    ASSERT_TRUE(server.Started()) << server.Error();
    EXPECT_EQ(listeningAddress(server.Port()), "0100007F");
    // The mask keeps the nine read, write and execute bits and drops set-id and sticky bits. The
    // folder must be 0700 and the database file below it 0600, so other local users can read
    // neither.
    EXPECT_EQ(std::filesystem::status(server.DataFolder()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_EQ(std::filesystem::status(server.DataFolder() + "/cloud.db3").permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(server.Stop(), 0);
}

TEST_F(Program, DefaultSeedGivesTheDemoUserAndTheDemoProjectOverItsGisData)
{
    // Given by its own path: the seed names its files relative to itself.
    ServerProcess server("", {"--seed", LOCAL_CLOUD_DEFAULT_SEED});
    ASSERT_TRUE(server.Started()) << server.Error();
    // Logs in with the password and uses the token from the reply, because this server runs on the
    // default seed and not on TestSeed().
    const auto login = JsonOf(server.Send("POST", std::string(service) + "/uc/auth/login",
                                          R"({"username":"demo","password":"demo123"})"));
    ASSERT_EQ(codeOf(login), 200) << login.serialize();
    const auto token = login.at("data").at("access_token").as_string();
    const auto countries =
        JsonOf(server.Send("GET", std::string(service) + "/uc/area/country?access_token=" + token));
    EXPECT_EQ(countries.at("data").at(0).at("id").as_string(), "86");
    const auto templates = JsonOf(
        server.Send("GET", std::string(service) + "/rf/template/findPage?pageNo=1&pageSize=10&access_token=" + token));
    ASSERT_EQ(templates.at("data").at("count").as_integer(), 1) << templates.serialize();
    // The thumbnail is given as a full URL, while Send takes a path, so the server's own URL is
    // cut off the front.
    const auto thumbnail = templates.at("data").at("list").at(0).at("thumbnailPath").as_string();
    const auto image = server.Send("GET", thumbnail.substr(server.Url().size()));
    EXPECT_EQ(image.status, 200);
    // A PNG file starts with the byte 0x89 followed by the letters "PNG", hence the three
    // characters from index 1.
    EXPECT_EQ(image.body.substr(1, 3), "PNG");

    // The demo project, the BIM project and its model, extracted from their folders, and the GIS data the
    // seed lays into the data folder.
    const std::string project = "d3e0c1a2-5eed-4000-8000-000000000001";
    const std::string bim = "d3e0c1a2-5eed-4000-8000-000000000002";
    const std::string model = "d3e0c1a2-5eed-4000-8000-000000000003";
    // Adds the token with "?" or "&", depending on whether the path already has a query:
    // "/bim/relation/" becomes "/bim/relation/?access_token=...".
    const auto get = [&](const std::string& path) {
        return JsonOf(server.Send("GET", path + (path.find('?') == std::string::npos ? "?" : "&") +
                                             "access_token=" + token));
    };
    // Extraction goes on after the server reports ready, so its status is polled for each project
    // before anything that depends on it is read. The sleeps add up to 10 s at most, 200 times 50
    // ms, plus the time the requests take. The sleep is in the loop's step and so also follows the
    // poll that returned "1".
    for (const std::string& id : {project, bim, model}) {
        std::string extraction;
        for (int poll = 0; poll < 200 && extraction != "1";
             ++poll, std::this_thread::sleep_for(std::chrono::milliseconds(50)))
            extraction = get(std::string(service) + "/bp/project/dbFileExtraStatus?projectId=" + id +
                             "&type=BUSINESS_PROPERTIES")
                             .at("data")
                             .as_string();
        ASSERT_EQ(extraction, "1") << id;
    }
    const auto projects = get(std::string(service) + "/bp/project/list").at("data");
    ASSERT_EQ(projects.size(), 3u) << projects.serialize();
    const struct {
        const std::string& id;
        const char* name;
        const char* type;
    } listed[] = {{project, "Demo city", "CIM"}, {bim, "Demo BIM", "BIM"}, {model, "City block", "MODEL"}};
    // Rows are compared by position, so the order of the list is part of what is checked: it
    // follows the ids, which end in 1, 2 and 3.
    for (std::size_t i = 0; i < std::size(listed); ++i) {
        EXPECT_EQ(projects.at(i).at("id").as_string(), listed[i].id);
        EXPECT_EQ(projects.at(i).at("name").as_string(), listed[i].name);
        EXPECT_EQ(projects.at(i).at("type").as_string(), listed[i].type);
    }

    // The BIM project is offered for import with its model attached; the model's components and files are served.
    const auto relations = get("/bim/relation/").at("data");
    ASSERT_EQ(relations.size(), 1u) << relations.serialize();
    EXPECT_EQ(relations.at(0).at("halvo3dId").as_string(), bim);
    EXPECT_EQ(relations.at(0).at("deptId").as_string(), "d2");
    EXPECT_EQ(get(std::string(service) + "/bp/component/getStaticModIdsByProjectId?projectId=" + bim)
                  .at("data")
                  .serialize(),
              "[\"" + model + "\"]");
    // The city block's ground, six buildings and trees.
    EXPECT_EQ(get(std::string(service) + "/bp/component/idList?projectId=" + model).at("data").size(), 8u);
    const auto files = get(std::string(service) + "/rf/resource/listByPathDir?path=/proj_" + model).at("data");
    // Also guards against an empty listing, for which the loop below would check nothing and still
    // pass.
    bool nativeModel = false;
    for (const auto& file : files.as_array()) {
        const std::string path = file.at("path").as_string();
        nativeModel = nativeModel || path == "/proj_" + model + "/engexp.zkg";
        const auto reply = server.Send("GET", "/oss" + file.at("downloadPath").as_string());
        ASSERT_EQ(reply.status, 200) << path;
        // The listed md5 is that of the uncompressed content. A reply carrying a content-encoding
        // header is therefore unpacked before it is hashed; any other body is hashed as received.
        EXPECT_EQ(md5Hex(reply.headers.count("content-encoding") ? gunzipBytes(reply.body) : reply.body),
                  file.at("md5").as_string())
            << path;
    }
    EXPECT_TRUE(nativeModel) << files.serialize();
    const auto layers =
        JsonOf(server.Send("GET", std::string(service) + "/gis/layer/type/tiles?access_token=" + token));
    EXPECT_EQ(layers.at("data").at(0).at("url").as_string(), server.Url() + "/gis/files/city");
    // These map files are requested without an access token, unlike the service routes above.
    for (const char* file : {"/gis/terrain/dem/layer.json", "/gis/files/city/tileset.json",
                             "/wmts?service=WMTS&request=GetTile&layer=city&tilematrixset=EPSG:4326&tilematrix="
                             "EPSG:4326:3&tilerow=2&tilecol=13&format=image/png"})
        EXPECT_EQ(server.Send("GET", file).status, 200) << file;
}

TEST_F(Program, AdminRoutesNeedTheKey)
{
    ServerProcess server(TestSeed());
    ASSERT_TRUE(server.Started()) << server.Error();
    // With no key or a wrong one the reply is 404, the same status as for an unknown path, so the
    // caller does not learn that the route exists.
    for (const std::string headers : {"", "X-LC-Admin-Key: wrong\r\n"}) {
        const auto reply = server.Send("POST", "/_admin/clock", R"({"advanceSeconds":1})", headers);
        EXPECT_EQ(reply.status, 404) << headers;
    }
    // The same request succeeds through Admin, so the 404 replies above are due to the key and not
    // to the path or body.
    EXPECT_EQ(server.Admin("POST", "/_admin/clock", R"({"advanceSeconds":1})").status, 200);
    struct Case
    {
        const char* path;
        const char* body;
        int code;
    };
    // The expected numbers are the "code" inside the reply body, not the HTTP status. Types are
    // checked strictly: 5 is accepted for staleUploadSeconds but "5" is not, and an unknown
    // setting is an error and is not ignored.
    const Case cases[] = {
        {"/_admin/config", R"({"staleUploadSeconds":5,"vxmMode":"manual"})", 200},
        {"/_admin/config", R"({"staleUploadSeconds":"5"})", 400},
        {"/_admin/config", R"({"noSuchSetting":1})", 400},
        {"/_admin/clock", R"({"advanceSeconds":"1"})", 400},
        {"/_admin/seed", R"({"tokens":[{"token":"short","user":"demo","enterprise":1001}]})", 400},
        {"/_admin/seed", "[]", 400},
        {"/_admin/sessions/revoke", R"({"user":"nobody","reason":"expired"})", 404},
        {"/_admin/faults", R"({"pathPrefix":"/x"})", 400},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codeOf(JsonOf(server.Admin("POST", c.path, c.body))), c.code) << c.path << " " << c.body;
}

TEST_F(Program, FaultsFailTheNextMatchingRequests)
{
    // The suffix lets the same routes be reached below /proxy/x, which the requests further down
    // use.
    ServerProcess server(TestSeed(), {"--suffix", "/proxy/x"});
    ASSERT_TRUE(server.Started()) << server.Error();
    const std::string country = std::string(service) + "/uc/area/country?access_token=" + demoToken;
    // The fault is armed for two requests. The plain path uses up the first and the path below
    // /proxy/x the second, so the prefix is compared after the suffix has been removed; the third
    // request gets the real answer.
    ASSERT_EQ(server.Admin("POST", "/_admin/faults",
                           R"({"method":"GET","pathPrefix":"/v1.0/service/uc/area","count":2,
                               "envelope":{"code":500,"msg":"down"}})")
                  .status,
              200);
    // This fault has a status but no envelope, so it replaces the HTTP status itself. It names no
    // method and still applies to the GET below.
    ASSERT_EQ(server.Admin("POST", "/_admin/faults", R"({"pathPrefix":"/v1.0/service/bp","count":1,"status":503})")
                  .status,
              200);
    EXPECT_EQ(server.Send("GET", country).body, R"({"code":500,"msg":"down"})");
    EXPECT_EQ(server.Send("GET", "/proxy/x" + country).body, R"({"code":500,"msg":"down"})");
    EXPECT_EQ(codeOf(JsonOf(server.Send("GET", "/proxy/x" + country))), 200);
    // Neither request carries a token. The first gets the fault's 503 and the next one 40014, so a
    // fault answers before the token is checked.
    EXPECT_EQ(server.Send("GET", std::string(service) + "/bp/project/list").status, 503);
    EXPECT_EQ(codeOf(JsonOf(server.Send("GET", std::string(service) + "/bp/project/list"))), 40014);

    // The prefix "/" covers every path, so the admin requests below would be caught too if they
    // were not exempt. The armed number counts faults and not the requests left to fail: a count
    // of 5 still shows as 1, and the two used-up faults are gone from it.
    ASSERT_EQ(server.Admin("POST", "/_admin/faults", R"({"pathPrefix":"/","count":5,"status":500})").status, 200);
    // Test control itself is never failed; it tells how many faults still wait for a request.
    EXPECT_EQ(JsonOf(server.Admin("GET", "/_admin/faults")).at("data").at("armed").as_integer(), 1);
    EXPECT_EQ(server.Admin("DELETE", "/_admin/faults").status, 200);
    EXPECT_EQ(JsonOf(server.Admin("GET", "/_admin/faults")).at("data").at("armed").as_integer(), 0);
    EXPECT_EQ(codeOf(JsonOf(server.Send("GET", country))), 200);

    // So many faults are armed at most.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(codeOf(JsonOf(server.Admin("POST", "/_admin/faults", R"({"pathPrefix":"/none","count":1})"))), 200);
    // The DELETE above emptied the list and no request goes to /none, so the loop leaves exactly
    // 100 faults armed and this one is the 101st.
    EXPECT_EQ(codeOf(JsonOf(server.Admin("POST", "/_admin/faults", R"({"pathPrefix":"/none","count":1})"))), 400);
}

TEST_F(Program, JournalListsRequestsRedacted)
{
    ServerProcess server(TestSeed());
    ASSERT_TRUE(server.Started()) << server.Error();
    // The stray "&" after the question mark is deliberate: the service accepts it, and the
    // journal's query is expected without it.
    server.Send("POST", std::string(service) + "/bp/project/batchInsert?&access_token=" + demoToken,
                R"([{"id":"p","type":"CIM"},{"id":"q","type":"CIM"}])", "Content-Type: application/json\r\n");
    const auto entries = server.Journal();
    // Must hold before the next line, where the size less one would wrap on an empty list.
    ASSERT_GE(entries.size(), 1u);
    const auto& entry = entries.at(entries.size() - 1);
    // The journal stores the pattern of the matched route, with "project" covered by {kind+}, and
    // not the path that was sent.
    EXPECT_EQ(entry.at("route").as_string(), "/v1.0/service/bp/{kind+}/batchInsert");
    EXPECT_EQ(entry.at("query").as_string(), "access_token=***");
    EXPECT_EQ(entry.at("code").as_integer(), 200);
    // The number of rows in the array that was posted.
    EXPECT_EQ(entry.at("count").as_integer(), 2);
    EXPECT_EQ(entry.at("headers").at("values").at("content-type").as_string(), "application/json");
    EXPECT_EQ(entry.at("body").at(1).at("id").as_string(), "q");
    // The sequence number works as an exclusive lower bound: asking for what follows the newest
    // entry yields nothing.
    const auto seq = entry.at("seq").as_number().to_int64();
    EXPECT_EQ(server.Journal(seq).size(), 0u);
}

} // namespace

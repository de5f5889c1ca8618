/*
 * Sends passwords, app secrets, tokens and session keys through the server in the ways a client
 * can present them, then searches the log, the journal and the files of the data folder for their
 * text. The credentials are first seeded or issued, then used, and the records are read last, so
 * that each use has had its chance to leave a trace.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/cloud/tests/CloudTestSupport.h"

using namespace LocalCloud::testing;

namespace {

// Reads in binary mode so that bytes of a database file arrive unchanged; a file that cannot be
// opened gives "".
std::string fileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Secrets : public CloudTest
{
};

TEST_F(Secrets, NoCredentialReachesTheLogTheJournalOrTheDatabase)
{
    const std::string seeded = R"({"users":[{"name":"late","password":"seeded-password-4711","enterprises":[1001]}],
        "apps":[{"appId":"late-app","secret":"seeded-secret-4711","enterprise":1001}],
        "tokens":[{"token":"seeded-token-4711-abcdef","user":"late","enterprise":1001}],
        "sessions":[{"key":"seeded-session-4711-abcdef","user":"late","enterprise":1001}]})";
    ASSERT_EQ(server_.Admin("POST", "/_admin/seed", seeded).status, 200);

    // The empty last argument sends no token, since these two calls are the ones that obtain one.
    const auto appLogin = call("GET", "/uc/auth/token?appid=late-app&secret=seeded-secret-4711", {}, "");
    ASSERT_EQ(codeOf(appLogin), 200);
    const auto issuedAppToken = appLogin.at("data").as_string();
    const auto userLogin =
        call("POST", "/uc/auth/login", R"({"username":"late","password":"seeded-password-4711"})", "");
    ASSERT_EQ(codeOf(userLogin), 200);
    const auto issuedUserToken = userLogin.at("data").at("access_token").as_string();

    const std::string country = std::string(service) + "/uc/area/country";
    // Tokens travel in the query, once behind an empty parameter ("?&"), and the session key
    // travels as a path prefix. The cookie and header forms follow below.
    const std::string uses[] = {
        country + "?access_token=seeded-token-4711-abcdef",
        country + "?&access_token=" + issuedAppToken,
        std::string(service) + "/uc/app/getAll?access_token=" + issuedUserToken,
        "/s/seeded-session-4711-abcdef" + country,
    };
    for (const auto& target : uses)
        EXPECT_EQ(codeOf(JsonOf(server_.Send("GET", target))), 200) << target;
    EXPECT_EQ(codeOf(JsonOf(server_.Send("GET", country, {}, "Cookie: LC_SID=seeded-session-4711-abcdef; Path=/\r\n"))),
              200);
    EXPECT_EQ(codeOf(JsonOf(server_.Send("GET", country, {}, "access_token: seeded-token-4711-abcdef\r\n"))), 200);
    const auto written = call("POST", "/bp/project/batchInsert",
                              R"([{"id":"p","type":"CIM","url":"http://h/s/url-key-4711-abcdef/x"}])");
    ASSERT_EQ(codeOf(written), 200);

    const auto journal = server_.Journal().serialize();
    const auto log = server_.LogText();
    // Shows that the login was recorded with its secret masked; without this, the searches below
    // would also pass on an empty journal.
    ASSERT_NE(journal.find("secret=***"), std::string::npos) << journal;
    ASSERT_NE(log.find("/v1.0/service/uc/auth/token"), std::string::npos) << log;
    std::string database;
    // Takes the regular files at the top of the data folder, which includes side files that SQLite
    // may keep next to the database.
    for (const auto& entry : std::filesystem::directory_iterator(server_.DataFolder()))
        if (entry.is_regular_file())
            database += fileText(entry.path());
    // The seeded tokens and session key are searched without their "-abcdef" ending, so a
    // shortened copy is found too.
    for (const std::string& secret : std::vector<std::string>{"seeded-password-4711", "seeded-secret-4711", "seeded-token-4711",
                                     "seeded-session-4711", issuedAppToken, issuedUserToken}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
        EXPECT_EQ(journal.find(secret), std::string::npos) << secret;
        EXPECT_EQ(database.find(secret), std::string::npos) << secret;
    }
    // Row documents are stored as sent, but key-bearing URLs in them are not journaled.
    EXPECT_EQ(journal.find("url-key-4711"), std::string::npos);
    // Just the key segment of the URL is replaced; the rest stays readable.
    EXPECT_NE(journal.find("http://h/s/***/x"), std::string::npos);
}

} // namespace

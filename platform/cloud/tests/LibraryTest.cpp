/*
 * Tests the template library and the update check over HTTP, using small files written to a
 * temporary folder and handed to the server as seed documents. A test writes its files, seeds
 * them, reads the listing or the latest version, and then follows the URLs in the reply to compare
 * the bytes served with those written. The order matters: files must exist before the seed that
 * names them, and the server's clock is advanced last because that expires the URLs handed out
 * earlier. Checksums and signatures are worked out again here from the original contents.
 */
#include <QCryptographicHash>
#include <QUrl>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/cloud/testing/Md5Hex.h"
#include "platform/cloud/tests/CloudTestSupport.h"

using namespace LocalCloud::testing;

namespace {

// With pages of 30, 65 entries give two full pages and a last one of 5, and they still fit on a
// single page of 100.
constexpr int templateCount = 65;

// Keeps text order equal to number order, so 02 sorts before 10. Meant for 0 to 99; a larger
// number comes out unpadded.
std::string twoDigits(int n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// The path and query of a URL the service handed out.
std::string targetOf(const std::string& url, const std::string& base)
{
    return url.rfind(base, 0) == 0 ? url.substr(base.size()) : url;
}

// Gives lower-case hex. The case matters because this text becomes part of the signed message.
std::string sha256Hex(const std::string& data)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(data), QCryptographicHash::Sha256).toHex().toStdString();
}

// True when the base64 signature is the test key's Ed25519 signature of the text.
bool signedWithTheTestKey(const std::string& text, const std::string& signatureBase64)
{
    // An unreadable key file gives false, the same as a bad signature, so a negative check says
    // something only next to a positive one with the same key.
    std::FILE* file = std::fopen(UpdateTestPublicKeyFile().c_str(), "r");
    if (!file)
        return false;
    EVP_PKEY* key = PEM_read_PUBKEY(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    unsigned char signature[66];
    const int size = EVP_DecodeBlock(signature, reinterpret_cast<const unsigned char*>(signatureBase64.data()),
                                     static_cast<int>(signatureBase64.size()));
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // A 64-byte signature takes 88 base64 characters, two of them padding. EVP_DecodeBlock counts
    // the padding as bytes and returns 88 / 4 * 3 = 66, so only the first 64 are verified. Ed25519
    // hashes internally, which is why no digest is named.
    const bool good = key && signatureBase64.size() == 88 && size == 66 &&
                      EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key) == 1 &&
                      EVP_DigestVerify(context, signature, 64, reinterpret_cast<const unsigned char*>(text.data()),
                                       text.size()) == 1;
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    return good;
}

class Library : public CloudTest
{
protected:
    // Applies a seed whose files lie in files_; the envelope's code.
    int seed(const std::string& document) { return codeOf(JsonOf(server_.Admin("POST", "/_admin/seed", document))); }
    std::string file(const std::string& name) const { return files_.file(name); }
    // Puts a space after each name, so the number of spaces is the number of files. Equal strings
    // before and after a seed mean that the set of stored objects did not change.
    std::string objectFiles() const
    {
        std::string names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(server_.DataFolder() + "/objects"))
            if (entry.is_regular_file())
                names += entry.path().filename().string() + " ";
        return names;
    }
    // Sends no token of its own, because the URLs handed out are meant to work without one.
    std::string get(const std::string& url, const std::string& headers = {})
    {
        return server_.Send("GET", targetOf(url, server_.Url()), {}, headers).body;
    }

    TempDir files_{"zk_cloud_library"};
};

TEST_F(Library, TemplatesComeInPagesWithThumbnailsAndCountedDownloads)
{
    std::string entries;
    // Seeds from 65 down to 1, so a listing that starts with Model 01 cannot simply be repeating
    // the order of the seed.
    for (int i = templateCount; i >= 1; --i) {
        const auto n = twoDigits(i);
        files_.write("zip/model-" + n + ".zip", "PK archive " + n);
        // The space in the name is deliberate: it has to survive being put into a URL and taken
        // out again.
        files_.write("png/thumb " + n + ".png", "png " + n);
        entries += std::string(entries.empty() ? "" : ",") + R"({"id":"t)" + n + R"(","name":"Model )" + n +
                   R"(","label":")" + (i % 2 ? "100" : "10") + R"(","zip":")" + file("zip/model-" + n + ".zip") +
                   R"(","thumbnail":")" + file("png/thumb " + n + ".png") + R"("})";
    }
    ASSERT_EQ(seed(R"({"templates":[)" + entries + "]}"), 200);

    struct Case
    {
        std::string query;
        // Wider than the other fields because one case echoes 999999999999, which does not fit 32
        // bits.
        std::int64_t pageNo;
        int pageSize;
        std::size_t items;
        std::string first;
    };
    // A page number below 1 becomes 1 and the size is held between 1 and 100. Page 3 of 30 skips
    // 60 entries, so it starts at Model 61 and has 65 - 60 = 5 left. A page past the end is empty,
    // not an error, and still reports the full count.
    const Case pages[] = {
        {"pageNo=0&pageSize=1", 1, 1, 1, "Model 01"},
        {"pageNo=1&pageSize=30", 1, 30, 30, "Model 01"},
        {"pageNo=2&pageSize=30", 2, 30, 30, "Model 31"},
        {"pageNo=3&pageSize=30", 3, 30, 5, "Model 61"},
        {"pageNo=4&pageSize=30", 4, 30, 0, ""},
        {"pageNo=-5&pageSize=0", 1, 1, 1, "Model 01"},
        {"pageNo=1&pageSize=500", 1, 100, 65, "Model 01"},
        {"pageNo=999999999999&pageSize=100", 999999999999, 100, 0, ""},
    };
    for (const auto& page : pages) {
        const auto reply = call("GET", "/rf/template/findPage?" + page.query);
        ASSERT_EQ(codeOf(reply), 200) << page.query << reply.serialize();
        const auto& data = reply.at("data");
        EXPECT_EQ(data.at("pageNo").as_number().to_int64(), page.pageNo) << page.query;
        EXPECT_EQ(data.at("pageSize").as_integer(), page.pageSize) << page.query;
        EXPECT_EQ(data.at("count").as_integer(), templateCount) << page.query;
        ASSERT_EQ(data.at("list").size(), page.items) << page.query;
        if (page.items > 0)
            EXPECT_EQ(data.at("list").at(0).at("name").as_string(), page.first) << page.query;
    }
    EXPECT_EQ(codeOf(call("GET", "/rf/template/findPage?pageNo=one&pageSize=30")), 400);
    EXPECT_EQ(codeOf(call("GET", "/rf/template/findPage?pageNo=1&pageSize=30", {}, "")), 40014);

    const auto entry = call("GET", "/rf/template/findPage?pageNo=1&pageSize=1").at("data").at("list").at(0);
    EXPECT_EQ(entry.at("id").as_string(), "t01");
    EXPECT_EQ(entry.at("filename").as_string(), "model-01.zip");
    EXPECT_EQ(entry.at("md5").as_string(), md5Hex("PK archive 01"));
    // The length of "PK archive 01": 2 + 1 + 7 + 1 + 2 = 13 bytes.
    EXPECT_EQ(entry.at("size").as_integer(), 13);
    EXPECT_EQ(entry.at("label").as_string(), "100");
    EXPECT_EQ(entry.at("path").as_string(), "");
    EXPECT_EQ(entry.at("downloadCount").as_integer(), 0);
    const auto thumbnail = entry.at("thumbnailPath").as_string();
    // fileName() decodes the percent-encoding, so the comparison is with the plain name including
    // its space.
    EXPECT_EQ(QUrl(QString::fromStdString(thumbnail)).fileName().toStdString(), "thumb 01.png");
    EXPECT_EQ(get(thumbnail), "png 01");

    // The unknown id is left out of the reply without failing the request, hence a single entry.
    const auto download = call("POST", "/rf/template/download", R"(["t01","no-such-template"])");
    ASSERT_EQ(codeOf(download), 200);
    ASSERT_EQ(download.at("data").size(), 1u);
    const auto archive = download.at("data").at(0).at("path").as_string();
    EXPECT_EQ(QUrl(QString::fromStdString(archive)).fileName().toStdString(), "model-01.zip");
    const auto fetched = server_.Send("GET", targetOf(archive, server_.Url()));
    EXPECT_EQ(fetched.body, "PK archive 01");
    EXPECT_EQ(fetched.headers.at("content-type"), "application/zip");
    // An id listed again in one request is one download.
    EXPECT_EQ(call("POST", "/rf/template/download", R"(["t01","t01","t01"])").at("data").size(), 1u);
    // Two, for the two accepted requests that listed t01. Fetching the archive itself added
    // nothing, and neither did the repeats within one request.
    EXPECT_EQ(call("GET", "/rf/template/findPage?pageNo=1&pageSize=1").at("data").at("list").at(0).at("downloadCount")
                  .as_integer(),
              2);
    EXPECT_EQ(codeOf(call("POST", "/rf/template/download", R"({"id":"t01"})")), 400);
    // The limit applies to the entries as sent: all 1001 are the same id, and the request is still
    // refused.
    std::string many = "[";
    for (int i = 0; i < 1001; ++i)
        many += std::string(i ? "," : "") + "\"t01\"";
    EXPECT_EQ(codeOf(call("POST", "/rf/template/download", many + "]")), 400);

    // Handed-out URLs live a day.
    ASSERT_EQ(server_.Admin("POST", "/_admin/clock", R"({"advanceSeconds":86401})").status, 200);
    // A day is 86,400 seconds, so the clock now stands at least one second past the URL's life.
    const auto expired = server_.Send("GET", targetOf(archive, server_.Url()));
    EXPECT_EQ(expired.status, 403);
    EXPECT_EQ(expired.body, "url expired");
    EXPECT_EQ(server_.Send("GET", targetOf(thumbnail, server_.Url())).status, 403);
}

TEST_F(Library, SeedingAgainKeepsObjectsAndCountsAndABadSeedStoresNothing)
{
    files_.write("tree.zip", "tree archive");
    files_.write("tree.png", "tree thumbnail");
    const std::string document = R"({"templates":[{"id":"t1","name":"Tree","label":"100","zip":")" + file("tree.zip") +
                                 R"(","thumbnail":")" + file("tree.png") + R"("}]})";
    ASSERT_EQ(seed(document), 200);
    // One download makes the count 1, so that a second seed resetting it to 0 would be noticed.
    ASSERT_EQ(codeOf(call("POST", "/rf/template/download", R"(["t1"])")), 200);
    const auto objects = objectFiles();
    const auto listed = call("GET", "/rf/template/findPage?pageNo=1&pageSize=10").at("data").at("list").at(0);
    ASSERT_EQ(seed(document), 200);
    EXPECT_EQ(objectFiles(), objects);
    const auto again = call("GET", "/rf/template/findPage?pageNo=1&pageSize=10").at("data").at("list").at(0);
    EXPECT_EQ(again.at("downloadCount").as_integer(), 1);
    EXPECT_EQ(again.at("updateDate").as_string(), listed.at("updateDate").as_string());

    // A changed archive replaces the old object.
    files_.write("tree.zip", "tree archive, second edition");
    // The document is the same as before; only the file behind its path has new contents, so the
    // change must be found by reading the file.
    ASSERT_EQ(seed(document), 200);
    EXPECT_EQ(call("GET", "/rf/template/findPage?pageNo=1&pageSize=10").at("data").at("list").at(0).at("md5").as_string(),
              md5Hex("tree archive, second edition"));
    const auto replaced = objectFiles();
    // One archive and one thumbnail. A third name would mean that the first edition's object was
    // left behind.
    EXPECT_EQ(std::count(replaced.begin(), replaced.end(), ' '), 2) << replaced;

    // The first document has a good entry before one whose file is missing, to show that the good
    // one is not kept either. The others have a relative file path, a version with a letter in it,
    // and a scene project with nothing but id and name.
    const std::string bad[] = {
        R"({"templates":[{"id":"t2","name":"Bush","zip":")" + file("tree.zip") + R"("},{"id":"t3","name":"Gone","zip":")" +
            file("missing.zip") + R"("}]})",
        R"({"templates":[{"id":"t2","name":"Bush","zip":"tree.zip"}]})",
        R"({"products":[{"productId":"editor","version":"2.x","package":")" + file("tree.zip") + R"("}]})",
        R"({"sceneProjects":[{"id":"s1","name":"Nobody's"}]})",
    };
    for (const auto& document : bad)
        EXPECT_EQ(seed(document), 400) << document;
    EXPECT_EQ(objectFiles(), replaced);
    // Still only t1: no t2 was left by the refused documents.
    EXPECT_EQ(call("GET", "/rf/template/findPage?pageNo=1&pageSize=10").at("data").at("count").as_integer(), 1);
}

TEST_F(Library, UpdateCheckNamesTheHighestPublishedVersionAndItsPackageResumes)
{
    std::string products;
    // Compared as text, 1.9.3 would beat 1.10.0; compared number by number, 1.10.0 wins. 2.0.0 is
    // higher still but is marked unpublished and must be passed over.
    for (const char* version : {"1.9.3", "1.10.0", "1.2.0", "2.0.0"}) {
        const std::string name = std::string("editor-") + version + ".zip";
        files_.write(name, "package " + std::string(version) + std::string(200, 'x'));
        // In the raw string \n stays a backslash and an n, which JSON reads as a line break; the
        // remarks are therefore compared with real line breaks below.
        products += std::string(products.empty() ? "" : ",") + R"({"productId":"editor","version":")" + version +
                    R"(","remarks":"line one\nline two","package":")" + file(name) + "\"" +
                    (std::string(version) == "2.0.0" ? R"(,"published":false)" : "") + "}";
    }
    ASSERT_EQ(seed(R"({"products":[)" + products + "]}"), 200);

    const auto latest = call("POST", "/sys/productVersion/findLatest?productId=editor&productVersion=0.0.0", "{}");
    ASSERT_EQ(codeOf(latest), 200) << latest.serialize();
    const auto& data = latest.at("data");
    EXPECT_EQ(data.at("pVersion").as_string(), "1.10.0");
    EXPECT_EQ(data.at("remarks").as_string(), "line one\nline two");
    const std::string package = "package 1.10.0" + std::string(200, 'x');
    EXPECT_EQ(data.at("fullMd5").as_string(), md5Hex(package));
    EXPECT_EQ(data.at("fullSize").as_integer(), static_cast<int>(package.size()));
    const auto url = data.at("fullPath").as_string();
    EXPECT_EQ(QUrl(QString::fromStdString(url)).fileName().toStdString(), "editor-1.10.0.zip");
    // Signed with the key the server was given, over product, version and the package's SHA-256.
    EXPECT_TRUE(signedWithTheTestKey("kelvarn-update-package\neditor\n1.10.0\n" + sha256Hex(package) + "\n",
                                     data.at("fullSign").as_string()));
    // The same signature with only the version changed must fail, which shows that the version is
    // part of what is signed and a signature cannot serve another release.
    EXPECT_FALSE(signedWithTheTestKey("kelvarn-update-package\neditor\n1.9.3\n" + sha256Hex(package) + "\n",
                                      data.at("fullSign").as_string()));

    // A download broken off after 100 bytes goes on from there.
    const auto rest = server_.Send("GET", targetOf(url, server_.Url()), {}, "Range: bytes=100-\r\n");
    EXPECT_EQ(rest.status, 206);
    EXPECT_EQ(rest.body, package.substr(100));
    // The package has 14 + 200 = 214 bytes and positions count from 0, so the header reads bytes
    // 100-213/214 and the body holds the last 114.
    EXPECT_EQ(rest.headers.at("content-range"), "bytes 100-" + std::to_string(package.size() - 1) + "/" +
                                                    std::to_string(package.size()));
    EXPECT_EQ(server_.Send("GET", targetOf(url, server_.Url()), {}, "Range: bytes=0-\r\n").body, package);

    // For an unknown product the data field is absent altogether, not null or empty, so a client
    // can tell from the field alone that there is no package.
    const auto unknown = call("POST", "/sys/productVersion/findLatest?productId=viewer&productVersion=0.0.0", "{}");
    EXPECT_EQ(codeOf(unknown), 404);
    EXPECT_FALSE(unknown.has_field("data"));
    EXPECT_EQ(codeOf(call("POST", "/sys/productVersion/findLatest?productVersion=0.0.0", "{}")), 400);
    EXPECT_EQ(codeOf(call("POST", "/sys/productVersion/findLatest?productId=editor", "{}", "")), 40014);
    // The editor's session key in the service address serves as well as a token.
    EXPECT_EQ(codeOf(JsonOf(server_.Send("POST", "/s/" + std::string(demoSession) + service +
                                                     "/sys/productVersion/findLatest?access_token=&productId=editor",
                                         "{}"))),
              200);
}

} // namespace

/*
 * Gives conversion tests the steps of one package conversion as helper calls against the server
 * inherited from CloudTest. convert runs the first half: it uploads the bytes, then saves a record
 * that names the same project, path and MD5. The id it returns is the key for listed, progress,
 * cancel, inspected and reaches. Later states come from asking the server again, so the two
 * waiting helpers poll with a deadline. Editor calls authenticate with the demo session in the
 * address, while settings, clock and inspection go through the admin calls.
 */
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "platform/cloud/testing/Md5Hex.h"
#include "platform/cloud/tests/CloudTestSupport.h"

namespace LocalCloud::testing {

// Every byte but the unreserved characters percent-encoded, "/" too.
inline std::string encodeAll(const std::string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string encoded;
    // The bytes are read as unsigned because std::isalnum does not accept negative values other
    // than EOF, and a negative byte would index digits out of bounds.
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            // The high four bits come first: "/" is 0x2F, so digits[2] and digits[15] give "%2F".
            encoded += digits[c >> 4];
            encoded += digits[c & 15];
        }
    }
    return encoded;
}

// Calls as the editor's project-data client sends them: the session key in
// the address, an empty access_token, a form content type on GETs.
class ConversionTest : public CloudTest
{
protected:
    explicit ConversionTest(const std::vector<std::string>& arguments = {}) : CloudTest(arguments) {}

    web::json::value editor(const std::string& method, const std::string& pathAndQuery, const std::string& body = {})
    {
        const auto reply =
            server_.Send(method, "/s/" + std::string(demoSession) + service + pathAndQuery, body,
                         method == "GET" ? "Content-Type: application/x-www-form-urlencoded\r\n"
                                         : "Content-Type: application/json\r\n");
        EXPECT_EQ(reply.status, 200) << pathAndQuery << " " << reply.body;
        return JsonOf(reply);
    }
    int configure(const std::string& settings)
    {
        return codeOf(JsonOf(server_.Admin("POST", "/_admin/config", settings)));
    }
    // The id is pasted into the JSON and the token into the query as they are, so neither may need
    // escaping. A failed ASSERT leaves only this helper; the test itself runs on.
    void bimProject(const std::string& id, const std::string& token = demoToken)
    {
        ASSERT_EQ(codeOf(JsonOf(server_.Send("POST", std::string(service) + "/bp/project/batchInsert?access_token=" + token,
                                             R"([{"id":")" + id + R"(","name":"BIM )" + id + R"(","type":"BIM"}])"))),
                  200);
    }
    // Asks for the upload address and sends the package there; its MD5.
    std::string uploadPackage(const std::string& projectId, const std::string& path, const std::string& bytes)
    {
        const std::string md5 = md5Hex(bytes);
        // The path travels as a query value, where a raw "&" would end it early, hence encodeAll.
        const auto address = editor("GET", "/rf/vxm/upload/url?&access_token=&projectId=" + projectId +
                                               "&md5=" + md5 + "&path=" + encodeAll(path));
        EXPECT_EQ(codeOf(address), 200) << address.serialize();
        // A function that returns a value cannot use ASSERT, so this return keeps a refused
        // request from reading a "data" field that may not be there.
        if (codeOf(address) != 200)
            return md5;
        const auto& data = address.at("data");
        EXPECT_EQ(data.at("uploadPath").as_string(), "");
        // The PUT has to carry the headers the server's answer names, each turned into a "name:
        // value" line with its own line end.
        std::string headers;
        for (const auto& header : data.at("headers").as_array())
            headers += header.at("name").as_string() + ": " + header.at("value").as_string() + "\r\n";
        // Send takes a target without the server's address, so as many characters as Url() has are
        // cut from the front. This relies on uploadUrl beginning with exactly that text.
        const auto url = data.at("uploadUrl").as_string();
        EXPECT_EQ(server_.Send("PUT", url.substr(server_.Url().size()), bytes, headers).status, 200);
        return md5;
    }
    // The record the upload worker saves after an upload.
    static std::string record(const std::string& projectId, const std::string& path, const std::string& md5,
                              const std::string& oldModelId = "", const std::string& typeAndOption = R"("1","option":"3")")
    {
        // Without a "/" rfind gives npos, and npos + 1 is 0, so the whole path is taken as the
        // file name.
        const auto file = path.substr(path.rfind('/') + 1);
        // Four characters are cut as the extension: "/a/tower.vxm" gives the name "tower".
        // typeAndOption is pasted raw behind "type":, so the default yields
        // "type":"1","option":"3", and a caller can change the quoting or leave the option out.
        return R"({"projectId":")" + projectId + R"(","path":")" + path + R"(","name":")" +
               file.substr(0, file.size() - 4) + R"(","md5":")" + md5 + R"(","oldModelId":")" + oldModelId +
               R"(","status":6,"origin":"1","type":)" + typeAndOption + "}";
    }
    // Uploads and saves a package; the conversion's id ("" when refused).
    std::string convert(const std::string& projectId, const std::string& path, const std::string& bytes,
                        const std::string& oldModelId = "")
    {
        const auto md5 = uploadPackage(projectId, path, bytes);
        const auto saved = editor("POST", "/rf/vxm/save?&access_token=", record(projectId, path, md5, oldModelId));
        // A reply without "data" counts as a refusal, so tests can compare the id with "".
        return saved.has_field("data") ? saved.at("data").at("id").as_string() : std::string();
    }
    // The conversion's state as the project's list shows it: "<status> <sort>", "" when not listed.
    std::string listed(const std::string& projectId, const std::string& id)
    {
        const auto list = editor("GET", "/rf/vxm/trans/bim?&access_token=&projectId=" + projectId);
        for (const auto& entry : list.at("data").as_array())
            if (entry.at("id").as_string() == id)
                return entry.at("status").as_string() + " " + std::to_string(entry.at("sort").as_integer());
        return {};
    }
    int progress(const std::string& id)
    {
        const auto reply = editor("GET", "/rf/vxm/progress?&access_token=&id=" + id);
        // The -1 for a reply without "data" lets progressReaches go on polling instead of
        // throwing.
        return reply.has_field("data") ? reply.at("data").as_integer() : -1;
    }
    // Whether the conversion's progress reaches the value within 20 s.
    bool progressReaches(const std::string& id, int value)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Polls are 50 ms apart and the value is asked for once more after the loop, so wait for a
        // value that lasts; one the conversion only passes through can be missed.
        while (progress(id) != value && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return progress(id) == value;
    }
    // Ids of the project's converted models.
    std::string models(const std::string& projectId)
    {
        const auto reply = editor("POST", "/bp/project/findVxmVoByBimIds?&access_token=", R"([")" + projectId + R"("])");
        std::string ids;
        for (const auto& model : reply.at("data").as_array())
            ids += (ids.empty() ? "" : " ") + model.at("id").as_string();
        return ids;
    }
    // The default sends "/rf//vxm/cancel/<id>" with a doubled slash; pass "/" for the plain form.
    int cancel(const std::string& id, const std::string& slashes = "//")
    {
        return codeOf(editor("GET", "/rf" + slashes + "vxm/cancel/" + id + "?&access_token="));
    }
    // Moves the server's clock only. The waiting helpers measure with the test's own steady_clock,
    // so their deadlines stay put.
    void advance(int seconds)
    {
        ASSERT_EQ(server_.Admin("POST", "/_admin/clock", R"({"advanceSeconds":)" + std::to_string(seconds) + "}").status,
                  200);
    }
    // The conversion as the admin view shows it (null when absent).
    web::json::value inspected(const std::string& projectId, const std::string& id)
    {
        const auto view = JsonOf(server_.Admin("GET", "/_admin/projects/" + projectId));
        for (const auto& conversion : view.at("data").at("conversions").as_array())
            if (conversion.at("id").as_string() == id)
                return conversion;
        return web::json::value::null();
    }
    // Waits (at most 20 s) until the conversion has the status.
    bool reaches(const std::string& projectId, const std::string& id, const std::string& status)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            const auto conversion = inspected(projectId, id);
            // A conversion that is absent counts as not there yet, so this cannot be used to wait
            // for one to disappear.
            if (!conversion.is_null() && conversion.at("status").as_string() == status)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

} // namespace LocalCloud::testing

/*
 * Exercises the row endpoints: batches of JSON rows are written per kind and project, and the
 * versions returned for them are checked against what find, idList and compareVersionList report
 * later. Versions come from one rising sequence that runs across kinds, so the tests compare them
 * with each other rather than with fixed numbers. The fixture builds requests and picks values out
 * of the reply envelopes. A refused batch must leave neither rows nor a gap in the versions, which
 * is why the order of writes inside a test matters.
 */
#include "platform/cloud/tests/CloudTestSupport.h"

using namespace LocalCloud::testing;

namespace {

class Rows : public CloudTest
{
protected:
    // kind and op go into the path as they are, so a kind may contain a slash, as
    // "component/bimProperties" does. The body is passed on as given, which lets the tests send
    // malformed JSON, and the envelope is returned whatever its code.
    web::json::value upsert(const std::string& kind, const std::string& rows, const std::string& op = "batchInsert",
                            const std::string& token = demoToken)
    {
        return call("POST", "/bp/" + kind + "/" + op, rows, token);
    }
    // Throws when the envelope has no data or fewer than i + 1 rows, so the code of a write is
    // best asserted before this is called.
    std::int64_t versionOf(const web::json::value& envelope, std::size_t i = 0)
    {
        return envelope.at("data").at(i).at("version").as_number().to_int64();
    }
    // Gives the id list as JSON text, so one comparison covers both the ids and their order.
    std::string ids(const std::string& kind, const std::string& projectId)
    {
        return call("GET", "/bp/" + kind + "/idList?projectId=" + projectId).at("data").serialize();
    }
    // rows(2, "r") gives ids "r0" and "r1" with n set to 0 and 1, both in project p1; a count of 0
    // gives "[]".
    static std::string rows(std::size_t count, const std::string& prefix)
    {
        std::string text = "[";
        for (std::size_t i = 0; i < count; ++i)
            text += (i ? "," : "") + std::string(R"({"id":")") + prefix + std::to_string(i) +
                    R"(","projectId":"p1","n":)" + std::to_string(i) + "}";
        return text + "]";
    }
};

TEST_F(Rows, UpsertsGiveRisingVersionsAndHistoryOnlyToProjectRows)
{
    const auto project = upsert("project", R"([{"id":"p1","name":"P","type":"CIM","version":77,"size":9}])");
    ASSERT_EQ(codeOf(project), 200) << project.serialize();
    const auto v1 = versionOf(project);
    const auto h1 = project.at("data").at(0).at("history").as_number().to_int64();

    const auto components = upsert("component", R"([{"id":"c1","projectId":"p1"},{"id":"c2","projectId":"p1"}])");
    ASSERT_EQ(codeOf(components), 200);
    // The history number belongs to project rows; other kinds come back without the field.
    EXPECT_FALSE(components.at("data").at(0).has_field("history"));
    // Rows of one batch get separate versions, rising in the order they were sent.
    const auto v2 = versionOf(components, 0);
    const auto v3 = versionOf(components, 1);
    EXPECT_LT(v1, v2);
    EXPECT_LT(v2, v3);

    // Insert, update and force insert are one upsert; every write takes a new version.
    std::int64_t last = v3;
    // c1 already exists, so the two insert operations also show that an existing id is
    // overwritten, not refused.
    for (const char* op : {"batchUpdate", "forceInsert", "batchInsert"}) {
        const auto written = upsert("component", R"([{"id":"c1","projectId":"p1","v":")" + std::string(op) + "\"}]", op);
        ASSERT_EQ(codeOf(written), 200) << op;
        EXPECT_GT(versionOf(written), last) << op;
        last = versionOf(written);
    }
    const auto row = call("GET", "/bp/component/find?id=c1&projectId=p1").at("data");
    EXPECT_EQ(row.at("version").as_number().to_int64(), last);
    // The loop ends with batchInsert, so its value is the one that must have survived.
    EXPECT_EQ(row.at("v").as_string(), "batchInsert");

    const auto again = upsert("project", R"([{"id":"p1","name":"P2","type":"CIM"}])");
    EXPECT_GT(versionOf(again), last);
    EXPECT_GT(again.at("data").at(0).at("history").as_number().to_int64(), h1);

    const auto record = call("GET", "/bp/project/find?id=p1").at("data");
    EXPECT_EQ(record.at("version").as_number().to_int64(), versionOf(again));
    EXPECT_EQ(record.at("name").as_string(), "P2");
    // The last upsert sent no size, yet the record carries one, with the value 0.
    EXPECT_EQ(record.at("size").as_number().to_int64(), 0);
    // Apart from size, no row in this test sent these fields; the server adds them to the project
    // it returns.
    for (const char* key : {"appId", "assignProjList", "size", "createById", "createDate", "updateById",
                            "updateDate", "uploadStatus"})
        EXPECT_TRUE(record.has_field(key)) << key;

    // Versions are never reused, also after the project is deleted and made again.
    ASSERT_EQ(codeOf(call("POST", "/bp/project/delete?id=p1", "null")), 200);
    // An absent project shows as an envelope without a data field. The delete has also removed the
    // project's components, as the next check tells.
    EXPECT_FALSE(call("GET", "/bp/project/find?id=p1").has_field("data"));
    EXPECT_EQ(ids("component", "p1"), "[]");
    // The delete emptied the project, so a version worked out from the rows still stored would
    // fall back here; the new one must exceed the last one issued before the delete.
    EXPECT_GT(versionOf(upsert("project", R"([{"id":"p1","name":"P","type":"CIM"}])")), versionOf(again));
}

TEST_F(Rows, OneBadRowStoresNothingOfItsBatch)
{
    ASSERT_EQ(codeOf(upsert("project", R"([{"id":"p1","type":"CIM"}])")), 200);
    ASSERT_EQ(codeOf(upsert("project", R"([{"id":"foreign","type":"CIM"}])", "batchInsert", otherToken)), 200);
    // This has to be the last accepted write before the refused batches, because the final check
    // expects the very next version.
    const auto before = versionOf(upsert("component", R"([{"id":"c0","projectId":"p1"}])"));
    // Placed first in the bad component batches, so that the faulty row has index 1 and a partly
    // stored batch would show up as c1.
    const std::string good = R"({"id":"c1","projectId":"p1"})";
    struct Case
    {
        std::string kind;
        std::string body;
        int code;
        std::string msg;
    };
    // Row numbers in the messages count from 0. An id that is absent, empty or not a string gives
    // the same message, as does a row that is not an object. An id of 1025 characters is one
    // beyond the limit of 1024. A single object, an unclosed array and an empty body are each
    // reported as not being an array.
    const Case cases[] = {
        {"component", "[" + good + R"(,{"projectId":"p1"}])", 400, "bad request: row 1 without id"},
        {"component", "[" + good + R"(,{"id":"","projectId":"p1"}])", 400, "bad request: row 1 without id"},
        {"component", "[" + good + R"(,{"id":7,"projectId":"p1"}])", 400, "bad request: row 1 without id"},
        {"component", "[" + good + R"(,{"id":"c2"}])", 400, "bad request: row 1 without projectId"},
        {"component", "[" + good + R"(,"c2"])", 400, "bad request: row 1 without id"},
        // Longer ids could not be named in a GET's request line.
        {"component", "[" + good + R"(,{"id":")" + std::string(1025, 'i') + R"(","projectId":"p1"}])", 400,
         "bad request: row 1 with an id longer than 1024 bytes"},
        {"project", R"([{"id":")" + std::string(1025, 'p') + R"("}])", 400,
         "bad request: row 0 with an id longer than 1024 bytes"},
        {"component", "[" + good + R"(,{"id":"c2","projectId":"foreign"}])", 403, "no permission"},
        {"project", R"([{"id":"p9"},{"id":"foreign"}])", 403, "no permission"},
        {"component", good, 400, "bad request: body must be an array of rows"},
        {"component", "[" + good, 400, "bad request: body must be an array of rows"},
        {"component", "", 400, "bad request: body must be an array of rows"},
    };
    for (const auto& c : cases) {
        const auto reply = upsert(c.kind, c.body);
        EXPECT_EQ(codeOf(reply), c.code) << c.body;
        EXPECT_EQ(reply.at("msg").as_string(), c.msg) << c.body;
        EXPECT_FALSE(reply.has_field("data")) << c.body;
    }
    // c0 was there before; c1 would appear here if a good row had been kept from a refused batch.
    EXPECT_EQ(ids("component", "p1"), R"(["c0"])");
    // p9 was the acceptable first row of the batch refused for its second row.
    EXPECT_FALSE(call("GET", "/bp/project/find?id=p9").has_field("data"));
    // No version was spent on the refused batches.
    EXPECT_EQ(versionOf(upsert("component", "[" + good + "]")), before + 1);
}

TEST_F(Rows, CompareVersionListGivesTheVerdictTable)
{
    // e is stored before d, so the expected order of d and e below can come from sorting by id but
    // not from the order of insertion. No project row is needed for these writes.
    const auto written = upsert("assembly", R"([{"id":"a","projectId":"p1"},{"id":"b","projectId":"p1"},
        {"id":"c","projectId":"p1"},{"id":"e","projectId":"p1"},{"id":"d","projectId":"p1"}])");
    ASSERT_EQ(codeOf(written), 200);
    const auto va = versionOf(written, 0);
    const auto vb = versionOf(written, 1);
    const auto vc = versionOf(written, 2);
    // b is sent one version behind the server and gets flag 1, a is sent equal and c five ahead,
    // so both are left out, and x does not exist on the server and gets flag 2.
    const std::string body = R"([{"id":"x","version":1},{"id":"b","version":)" + std::to_string(vb - 1) +
                             R"(},{"id":"a","version":)" + std::to_string(va) + R"(},{"id":"c","version":)" +
                             std::to_string(vc + 5) + "}]";
    const auto verdicts = call("POST", "/bp/assembly/compareVersionList?projectId=p1", body);
    ASSERT_EQ(codeOf(verdicts), 200) << verdicts.serialize();
    // Listed ids in request order: 2 absent on the server, 1 newer there; equal or older omitted.
    // Then the server's unlisted rows with 0, by id.
    EXPECT_EQ(verdicts.at("data").serialize(),
              R"([{"flag":2,"id":"x"},{"flag":1,"id":"b"},{"flag":0,"id":"d"},{"flag":0,"id":"e"}])");
    // A version sent as a string is refused, even when its text is a number.
    EXPECT_EQ(codeOf(call("POST", "/bp/assembly/compareVersionList?projectId=p1", R"([{"id":"a","version":"1"}])")),
              400);
    // An unknown project gives an empty list.
    EXPECT_EQ(call("POST", "/bp/assembly/compareVersionList?projectId=none", "[]").at("data").serialize(), "[]");
}

TEST_F(Rows, BatchesOfThousandAndThousandAndOneRowsAreStoredWhole)
{
    // The two sizes sit on either side of a thousand rows. Each uses its own id prefix, such as
    // "r1000-0" and "r1001-0", so the second batch adds rows instead of overwriting the first.
    for (std::size_t count : {1000u, 1001u}) {
        const auto written = upsert("component", rows(count, "r" + std::to_string(count) + "-"));
        ASSERT_EQ(codeOf(written), 200) << count;
        ASSERT_EQ(written.at("data").size(), count);
        // Versions must follow one another without a gap through the whole batch, including the
        // step from row 999 to row 1000.
        for (std::size_t i = 1; i < count; ++i)
            ASSERT_EQ(versionOf(written, i), versionOf(written, i - 1) + 1) << i;
        EXPECT_EQ(written.at("data").at(count - 1).at("id").as_string(),
                  "r" + std::to_string(count) + "-" + std::to_string(count - 1));
    }
    // 1000 rows of the first batch and 1001 of the second.
    EXPECT_EQ(call("GET", "/bp/component/idList?projectId=p1").at("data").size(), 2001u);
    // 5001 rows are too many for one batch.
    EXPECT_EQ(codeOf(upsert("component", rows(5001, "big-"))), 400);
}

TEST_F(Rows, ReadsAndDeletesByKind)
{
    ASSERT_EQ(codeOf(upsert("component/bimProperties",
                            R"([{"id":"b2","projectId":"p1","k":2},{"id":"b1","projectId":"p1","k":1}])")),
              200);
    // An unknown id is left out of the reply without an error, and the rows found follow.
    const auto listed = call("POST", "/bp/component/bimProperties/listByIds?projectId=p1", R"(["b1","zz","b2"])");
    ASSERT_EQ(listed.at("data").size(), 2u);
    EXPECT_EQ(listed.at("data").at(0).at("id").as_string(), "b1");
    EXPECT_EQ(listed.at("data").at(1).at("id").as_string(), "b2");
    // b2 was written first, yet b1 is listed first: the id list is sorted.
    EXPECT_EQ(ids("component/bimProperties", "p1"), R"(["b1","b2"])");
    // The properties are a kind of their own and do not appear among the components of the same
    // project.
    EXPECT_EQ(ids("component", "p1"), "[]");
    EXPECT_FALSE(call("GET", "/bp/component/bimProperties/find?id=zz&projectId=p1").has_field("data"));

    EXPECT_EQ(codeOf(call("POST", "/bp/component/bimProperties/deleteByIds?projectId=p1", R"(["b1","zz"])")), 200);
    EXPECT_EQ(ids("component/bimProperties", "p1"), R"(["b2"])");
    // Without ids the delete clears the project's rows of this kind.
    EXPECT_EQ(codeOf(call("POST", "/bp/component/bimProperties/delete?projectId=p1", "null")), 200);
    EXPECT_EQ(ids("component/bimProperties", "p1"), "[]");

    const auto unknown = call("GET", "/bp/widget/idList?projectId=p1");
    EXPECT_EQ(codeOf(unknown), 404);
    EXPECT_EQ(unknown.at("msg").as_string(), "unknown kind");
    // Sent directly, because an unknown route is reported in the HTTP status too, and call would
    // give just the envelope.
    const auto noRoute = server_.Send("GET", std::string(service) + "/bp/nothing?access_token=" + demoToken);
    EXPECT_EQ(noRoute.status, 404);
    EXPECT_EQ(noRoute.body, R"({"code":404,"msg":"no such endpoint"})");
    EXPECT_EQ(noRoute.headers.at("content-type"), "application/json; charset=utf-8");

    // Another enterprise's project is refused.
    ASSERT_EQ(codeOf(upsert("project", R"([{"id":"theirs","type":"CIM"}])", "batchInsert", otherToken)), 200);
    // These calls use the default token, whose enterprise does not own the project; the refusal
    // covers its rows as well as the project itself.
    EXPECT_EQ(codeOf(call("GET", "/bp/project/find?id=theirs")), 403);
    EXPECT_EQ(codeOf(call("GET", "/bp/component/idList?projectId=theirs")), 403);
    EXPECT_EQ(codeOf(call("POST", "/bp/project/delete?id=theirs", "null")), 403);
}

} // namespace

#include <gtest/gtest.h>

#include "platform/cloud/Journal.h"

using namespace LocalCloud;

namespace {

// Requests with 61 KB bodies, as a large row batch sends them: the journal
// keeps what fits its byte bound, the newest entries.
TEST(Journal, KeepsItsEntriesWithinItsByteBound)
{
    constexpr std::size_t bound = 1024 * 1024;
    Journal journal(bound);
    CloudRequest request;
    request.method = "POST";
    request.target = "/v1.0/service/bp/component/batchInsert";
    request.body = "[\"" + std::string(61 * 1024, 'x') + "\"]";
    const auto target = ParseRequestTarget(request.target, {});
    for (int i = 0; i < 40; ++i)
        journal.Record(request, target, "/v1.0/service/bp/{kind+}/batchInsert", 200, 200);
    EXPECT_LE(journal.Bytes(), bound);
    const auto kept = journal.Since(0);
    ASSERT_GT(kept.size(), 10u);
    EXPECT_LT(kept.size(), 40u);
    EXPECT_EQ(kept.at(kept.size() - 1).at("seq").as_integer(), 40);
    EXPECT_EQ(kept.at(0).at("body").at(0).as_string().size(), 61u * 1024);
}

} // namespace

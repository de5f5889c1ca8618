/*
 * Lists templates page by page and hands out signed download URLs. Both handlers make their URLs
 * through objectUrl, which signs with the secret kept in the store and sets the expiry from the
 * service clock. The page handler only reads, while download raises the counters of the templates
 * it finds inside one transaction. Bad input is refused before any template is read or counted.
 */
#include "platform/cloud/services/library/ModelLibraryService.h"

#include <set>

#include <algorithm>

#include "platform/cloud/Clock.h"
#include "platform/cloud/JsonFields.h"
#include "platform/cloud/services/objects/SignedUrl.h"
#include "platform/cloud/store/Store.h"

namespace LocalCloud {

namespace {

constexpr std::size_t maxDownloadIds = 1000;

constexpr std::int64_t largestPage = 100;

// A decimal integer, optionally negative; none for anything else.
std::optional<std::int64_t> integerParameter(const std::string& text)
{
    // The sign is left out of the digit check, so "-5" passes while "-" alone and an empty text
    // give none.
    const std::size_t digits = !text.empty() && text.front() == '-' ? 1 : 0;
    // At most 18 characters, sign included, always fit in 64 bits, so stoll cannot throw for
    // range.
    if (text.size() == digits || text.size() > 18 || text.find_first_not_of("0123456789", digits) != std::string::npos)
        return std::nullopt;
    return std::stoll(text);
}

} // namespace

void ModelLibraryService::Register(Router& router)
{
    router.Add("GET", "/v1.0/service/rf/template/findPage", Access::Credential,
               [this](Call& call) { return page(call); });
    router.Add("POST", "/v1.0/service/rf/template/download", Access::Credential,
               [this](Call& call) { return download(call); });
}

std::string ModelLibraryService::objectUrl(const std::string& objectId, const std::string& name)
{
    // The expiry is counted from the moment of the reply, so each listing or download gives URLs
    // with a fresh lifetime.
    return SignedObjectUrl(context_.publicUrl, context_.store.Meta("server_secret"), objectId, name,
                           context_.clock.Now() + packageUrlSeconds);
}

CloudReply ModelLibraryService::page(Call& call)
{
    const auto pageNo = integerParameter(call.target.query.Get("pageNo"));
    const auto pageSize = integerParameter(call.target.query.Get("pageSize"));
    if (!pageNo || !pageSize)
        return BadRequest("pageNo and pageSize must be numbers");
    // Page 0 is the first page too; sizes outside 1..100 are brought inside.
    const std::int64_t number = std::max<std::int64_t>(*pageNo, 1);
    // A size of 0 becomes 1 and 500 becomes 100. This also keeps the division by size below from
    // dividing by zero.
    const std::int64_t size = std::clamp<std::int64_t>(*pageSize, 1, largestPage);

    auto counted = context_.store.Prepare("SELECT COUNT(*) FROM templates");
    // COUNT yields one row even for an empty table, so the result of Step needs no check.
    counted.Step();
    const std::int64_t count = counted.Int(0);
    auto list = web::json::value::array();
    // Skips the query for pages past the end and keeps the offset product from overflowing on huge
    // page numbers. With 25 templates and size 10, pages 1 to 3 pass and page 4 gets an empty
    // list. With 20, page 3 passes too and simply finds no rows.
    if (number - 1 <= count / size) {
        auto statement = context_.store.Prepare(
            "SELECT t.id, t.name, t.filename, t.label, t.size, t.md5, t.download_count, t.update_date, "
            "COALESCE(t.thumb_object_id, ''), COALESCE(o.name, '') FROM templates t "
            "LEFT JOIN objects o ON o.id = t.thumb_object_id ORDER BY t.name, t.id LIMIT ? OFFSET ?");
        // The SQL sorts by name and then id, so templates with equal names keep a fixed order and
        // do not move between pages. The offset is the number of rows on the pages before: page 3
        // of size 10 skips 20.
        statement.BindAll(size, (number - 1) * size);
        std::size_t at = 0;
        while (statement.Step()) {
            auto entry = web::json::value::object();
            entry["id"] = web::json::value::string(statement.Text(0));
            // Column numbers follow the SELECT list, not the order of these fields, so a change to
            // the query must be carried over here.
            entry["downloadCount"] = web::json::value::number(statement.Int(6));
            entry["name"] = web::json::value::string(statement.Text(1));
            entry["path"] = web::json::value::string("");
            entry["md5"] = web::json::value::string(statement.Text(5));
            // A template without a thumbnail gets no signed URL, as there is no object to point
            // to.
            entry["thumbnailPath"] = web::json::value::string(
                statement.Text(8).empty() ? std::string() : objectUrl(statement.Text(8), statement.Text(9)));
            entry["filename"] = web::json::value::string(statement.Text(2));
            entry["updateDate"] = web::json::value::string(FormatDate(statement.Int(7)));
            entry["label"] = web::json::value::string(statement.Text(3));
            entry["size"] = web::json::value::number(statement.Int(4));
            list[at++] = entry;
        }
    }
    auto data = web::json::value::object();
    // The values actually used are returned, so a request for page 0 with size 500 is told page 1
    // and size 100.
    data["pageNo"] = web::json::value::number(number);
    data["pageSize"] = web::json::value::number(size);
    data["count"] = web::json::value::number(count);
    data["list"] = list;
    return Ok(data);
}

CloudReply ModelLibraryService::download(Call& call)
{
    web::json::value body;
    if (!call.JsonBody(body))
        return BadRequest("body is not JSON");
    const auto ids = TextArray(body);
    if (!ids)
        return BadRequest("body must be an array of template ids");
    // Repeated ids count towards this limit, since they are dropped only in the loop below.
    if (ids->size() > maxDownloadIds)
        return BadRequest("at most " + std::to_string(maxDownloadIds) + " template ids");
    Store& store = context_.store;
    Transaction transaction(store);
    auto list = web::json::value::array();
    std::size_t at = 0;
    // An id listed again is one download.
    std::set<std::string> counted;
    for (const auto& id : *ids) {
        if (!counted.insert(id).second)
            continue;
        // Raising the counter and reading the object take one statement. An unknown id updates no
        // row, so Step finds nothing and the id is left out of the reply, which may be shorter
        // than the request.
        auto found = store.Prepare(
            "UPDATE templates SET download_count = download_count + 1 WHERE id = ? RETURNING object_id, filename");
        found.BindAll(id);
        if (!found.Step())
            continue;
        auto entry = web::json::value::object();
        entry["id"] = web::json::value::string(id);
        entry["path"] = web::json::value::string(objectUrl(found.Text(0), found.Text(1)));
        // Both returned columns have been read for the URL before the statement is run on.
        found.Run();
        list[at++] = entry;
    }
    // One commit after the loop covers the counters of the whole request, and the URLs are
    // returned only once it has gone through.
    transaction.Commit();
    return Ok(list);
}

} // namespace LocalCloud

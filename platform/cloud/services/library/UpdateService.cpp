/*
 * Answers which published version of a product is the newest. One POST route scans the product's
 * published rows, keeps the reply data of the highest version seen so far, and returns it with a
 * download URL that expires and, when one can be made, a signature. The signing key is loaded
 * separately and may be absent.
 */
#include "platform/cloud/services/library/UpdateService.h"

#include "platform/cloud/Clock.h"
#include "platform/cloud/store/ObjectStore.h"
#include "platform/cloud/services/library/ProductVersion.h"
#include "platform/cloud/services/objects/SignedUrl.h"
#include "platform/cloud/store/Store.h"

namespace LocalCloud {

void UpdateService::Register(Router& router)
{
    router.Add("POST", "/v1.0/service/sys/productVersion/findLatest", Access::Credential,
               [this](Call& call) { return latest(call); });
}

CloudReply UpdateService::latest(Call& call)
{
    // The caller's own version ("productVersion") plays no part: the newest is always named.
    const auto product = call.target.query.Get("productId");
    if (product.empty())
        return BadRequest("missing productId");
    // The left join keeps a version whose object has no row; the name then comes back empty and
    // the URL carries no name segment.
    auto statement = context_.store.Prepare(
        "SELECT v.version, COALESCE(v.remarks, ''), v.md5, v.size, v.object_id, COALESCE(o.name, '') "
        "FROM product_versions v LEFT JOIN objects o ON o.id = v.object_id "
        "WHERE v.product_id = ? AND v.published = 1");
    statement.BindAll(product);
    std::optional<web::json::value> newest;
    std::string newestVersion;
    while (statement.Step()) {
        const auto version = statement.Text(0);
        // Versions are ordered here and not in SQL, where text order would put "1.9.3" above
        // "1.10.0". Of equal versions, such as "1.0" and "1", the first row read stays.
        if (newest && CompareVersions(version, newestVersion) <= 0)
            continue;
        auto data = web::json::value::object();
        data["pVersion"] = web::json::value::string(version);
        data["remarks"] = web::json::value::string(statement.Text(1));
        data["fullMd5"] = web::json::value::string(statement.Text(2));
        data["fullSize"] = web::json::value::number(statement.Int(3));
        data["fullPath"] = web::json::value::string(
            SignedObjectUrl(context_.publicUrl, context_.store.Meta("server_secret"), statement.Text(4),
                            statement.Text(5), context_.clock.Now() + packageUrlSeconds));
        const auto digest = key_.Loaded() ? FileSha256Hex(context_.objects.PathOf(statement.Text(4))) : "";
        // Without a key or a digest the field is left out and the version is still offered.
        if (!digest.empty())
            data["fullSign"] = web::json::value::string(key_.SignBase64(
                "kelvarn-update-package\n" + product + "\n" + version + "\n" + digest + "\n"));
        newest = data;
        newestVersion = version;
    }
    if (!newest)
        return Fail(404, "no version published");
    return Ok(*newest);
}

} // namespace LocalCloud

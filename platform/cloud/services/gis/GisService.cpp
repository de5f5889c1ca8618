/*
 * Serves GIS layers from the store and GIS files from the data folder. Both file handlers first
 * pass through requestedFile, which rebuilds the disk path from checked segments, and answer 404
 * when it gives none. Terrain requests must name an existing file exactly, while static files go
 * through ResolveStaticFile and may omit an extension or name a folder. FileReply then gets the
 * path, size, content type and gzip flag.
 */
#include "platform/cloud/services/gis/GisService.h"

#include <filesystem>

#include "platform/cloud/http/FileReply.h"
#include "platform/cloud/http/RequestTarget.h"
#include "platform/cloud/services/gis/GisFiles.h"
#include "platform/cloud/store/FileDigest.h"
#include "platform/cloud/store/Store.h"

namespace LocalCloud {

namespace {

std::uint64_t sizeOf(const std::string& path)
{
    // With an error_code, file_size reports failure by returning the largest value instead of
    // throwing, so callers first make sure that the file exists.
    std::error_code ignored;
    return std::filesystem::file_size(path, ignored);
}

CloudReply notFound()
{
    return TextReply(404, "not found");
}

// The path below "gis/<kind>/" of the captures {name} and {path+}.
std::optional<std::string> requestedFile(const ServiceContext& context, const char* kind, const Call& call)
{
    std::vector<std::string> segments = {call.captures[0]};
    if (call.captures.size() > 1) {
        // The capture joins segments with "/"; each is checked on its own.
        const auto rest = call.target.segments;
        // Skips "gis", the kind and the name, which is already in the list. For
        // "/gis/terrain/a/5/3.terrain" this appends "5" and "3.terrain". The routes with a second
        // capture have those three leading segments, so the offset stays in range.
        segments.insert(segments.end(), rest.begin() + 3, rest.end());
    }
    return FileBelow((std::filesystem::path(context.dataFolder) / "gis" / kind).string(), segments);
}

} // namespace

void GisService::Register(Router& router)
{
    router.Add("GET", "/v1.0/service/gis/layer/type/{type}", Access::Credential,
               [this](Call& call) { return layers(call); });
    router.Add("GET", "/gis/terrain/{name}/{path+}", Access::Open, [this](Call& call) { return terrain(call); });
    // With {name} alone there is one capture, so the path is the named entry itself; for a folder
    // its index document is served.
    router.Add("GET", "/gis/files/{name}", Access::Open, [this](Call& call) { return staticFile(call); });
    router.Add("GET", "/gis/files/{name}/{path+}", Access::Open, [this](Call& call) { return staticFile(call); });
}

CloudReply GisService::layers(Call& call)
{
    auto statement = context_.store.Prepare("SELECT id, url, name, type FROM gis_layers WHERE type = ? ORDER BY id");
    statement.BindAll(call.captures[0]);
    auto list = web::json::value::array();
    std::size_t count = 0;
    while (statement.Step()) {
        auto layer = web::json::value::object();
        layer["id"] = web::json::value::string(statement.Text(0));
        // Seeds write "{pub}" for the public URL, known only once the listener runs.
        std::string url = statement.Text(1);
        // Replaces the first "{pub}", whose five characters are the length given to replace. A URL
        // without it is passed on unchanged.
        if (const auto at = url.find("{pub}"); at != std::string::npos)
            url.replace(at, 5, context_.publicUrl);
        layer["url"] = web::json::value::string(url);
        layer["name"] = web::json::value::string(statement.Text(2));
        layer["type"] = web::json::value::string(statement.Text(3));
        list[count++] = layer;
    }
    return Ok(list);
}

CloudReply GisService::terrain(Call& call)
{
    const auto file = requestedFile(context_, "terrain", call);
    std::error_code ignored;
    if (!file || !std::filesystem::is_regular_file(*file, ignored))
        return notFound();
    // The comparison covers the eight characters of ".terrain", and the size test before it keeps
    // the subtraction from wrapping around.
    const bool isTile = file->size() > 8 && file->compare(file->size() - 8, 8, ".terrain") == 0;
    // The gzip flag comes from HasGzipMagic here, since the exact name is served and no ".gz"
    // ending is looked up as in staticFile.
    return FileReply(call.request, *file, sizeOf(*file),
                     isTile ? "application/vnd.quantized-mesh" : ContentTypeOf(*file), HasGzipMagic(*file));
}

CloudReply GisService::staticFile(Call& call)
{
    const auto file = requestedFile(context_, "files", call);
    const auto found = file ? ResolveStaticFile(*file) : std::nullopt;
    if (!found)
        return notFound();
    // The type follows the name without ".gz" while path and size belong to the file found, so
    // "a.json.gz" is typed like "a.json".
    return FileReply(call.request, found->path, sizeOf(found->path), ContentTypeOf(found->contentName), found->gzip);
}

} // namespace LocalCloud

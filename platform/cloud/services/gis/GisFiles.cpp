/*
 * Turns request paths into files on disk. FileBelow checks the segments and joins them to a root
 * without looking at the disk. ResolveStaticFile then takes such a path and probes for a real
 * file, trying index documents for a folder and known extensions for a bare name. Both return none
 * rather than throw when a name is refused or no file is found.
 */
#include "platform/cloud/services/gis/GisFiles.h"

#include <filesystem>

namespace LocalCloud {

namespace {

namespace fs = std::filesystem;

bool isSafeSegment(const std::string& segment)
{
    // The explicit length 3 keeps the NUL in the search set; without it the string would end
    // before that character.
    return !segment.empty() && segment != "." && segment != ".." &&
           segment.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool isFile(const std::string& path)
{
    std::error_code ignored;
    return fs::is_regular_file(path, ignored);
}

std::optional<StaticFile> plainOrGzip(const std::string& path)
{
    if (isFile(path))
        return StaticFile{path, path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0, path};
    if (isFile(path + ".gz"))
        return StaticFile{path + ".gz", true, path};
    return std::nullopt;
}

} // namespace

std::optional<std::string> FileBelow(const std::string& root, const std::vector<std::string>& segments)
{
    fs::path path(root);
    for (const auto& segment : segments) {
        if (!isSafeSegment(segment))
            return std::nullopt;
        // A segment starting with "/" would discard the path built so far, so the check has to
        // come before the append.
        path /= segment;
    }
    return path.string();
}

std::optional<StaticFile> ResolveStaticFile(const std::string& path)
{
    std::error_code ignored;
    if (fs::is_directory(path, ignored)) {
        for (const char* index :
             {"3dSceneLayer.json", "3dNodeIndexDocument.json", "sharedResource.json", "tileset.json"})
            if (auto found = plainOrGzip((fs::path(path) / index).string()))
                return found;
        return std::nullopt;
    }
    if (auto found = plainOrGzip(path)) {
        // Both names are equal only when the request itself ended in ".gz": "a.json.gz" gets the
        // content name "a.json". When ".gz" was added by the lookup, the content name already
        // lacks it.
        if (found->gzip && found->contentName == found->path)
            found->contentName = path.substr(0, path.size() - 3);
        return found;
    }
    // A name with an extension is taken as complete, while "nodes/7" goes on to try "7.json",
    // "7.json.gz", "7.bin" and so on.
    if (fs::path(path).has_extension())
        return std::nullopt;
    for (const char* extension : {".json", ".bin", ".jpg", ".png", ".dds"})
        if (auto found = plainOrGzip(path + extension))
            return found;
    return std::nullopt;
}

} // namespace LocalCloud

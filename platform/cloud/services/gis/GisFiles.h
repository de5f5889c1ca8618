#pragma once

#include <optional>
#include <string>
#include <vector>

namespace LocalCloud {

// The file below root named by request path segments, or none when a segment
// could leave root or name something odd: empty, ".", "..", or holding "/",
// "\\" or NUL (so also percent-encoded separators, decoded before).
std::optional<std::string> FileBelow(const std::string& root, const std::vector<std::string>& segments);

// A static 3D Tiles or I3S file: the path itself, else with ".gz"; for a
// folder the first of its index documents; for a name without extension the
// first of ".json", ".bin", ".jpg", ".png", ".dds" (each also with ".gz").
struct StaticFile
{
    std::string path;
    bool gzip = false; // the file found ends in ".gz"
    std::string contentName; // the name without ".gz", for the content type
};
std::optional<StaticFile> ResolveStaticFile(const std::string& path);

} // namespace LocalCloud

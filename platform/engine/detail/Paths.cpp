/*
 * Turns the paths callers give into paths on disk and reads or writes whole files there. Paths
 * pass through absolutePath(), which applies the shared data path, so setDataPath() has to come
 * before any relative path that should use it. Reading then goes through resolveExisting() to
 * forgive wrong letter case, while writing keeps the path as spelled. Failures are reported by a
 * false result and a reason, not by exceptions from the streams.
 */
#include "platform/engine/detail/Paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace Unigine {
namespace detail {
namespace {

std::string& dataPath() {
    // Constructed on first use, so it is ready whenever the first caller comes.
    static std::string path;
    return path;
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

void setDataPath(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    // The closing slash lets absolutePath() simply append: "data\level" is kept as "data/level/".
    // An empty path stays empty, since a lone "/" would mean the root.
    if (!p.empty() && p.back() != '/') p += '/';
    dataPath() = p;
}

const std::string& getDataPath() {
    return dataPath();
}

std::string absolutePath(const char* path) {
    std::string p = path ? path : "";
    std::replace(p.begin(), p.end(), '\\', '/');
    // An empty path stays empty instead of turning into the data folder.
    if (p.empty() || p.front() == '/') return p;
    return dataPath() + p;
}

std::string resolveExisting(const char* path) {
    const std::string spelled = absolutePath(path);
    std::error_code error;
    if (spelled.empty() || fs::exists(spelled, error)) return spelled;

    fs::path found = spelled.front() == '/' ? fs::path("/") : fs::path(".");
    // Walks down from the root or the working folder, keeping in found the part that is known to
    // exist. An exact name wins; otherwise the folder is listed and the first entry equal but for
    // case is taken, so "Data/Tree.PNG" can find "data/tree.png".
    for (const fs::path& part : fs::path(spelled).relative_path()) {
        const fs::path exact = found / part;
        if (fs::exists(exact, error)) {
            found = exact;
            continue;
        }
        bool matched = false;
        for (fs::directory_iterator it(found, error), end; !error && it != end; it.increment(error)) {
            if (sameIgnoringCase(it->path().filename().string(), part.string())) {
                found = it->path();
                matched = true;
                break;
            }
        }
        if (!matched) return spelled;
    }
    // A relative walk started at ".", so the leading "./" is taken off again.
    return spelled.front() == '/' ? found.string() : found.lexically_relative(".").string();
}

bool readFile(const char* path, std::vector<uint8_t>& bytes, std::string& reason, size_t limit) {
    const std::string resolved = resolveExisting(path);
    std::ifstream in(resolved, std::ios::binary);
    if (!in) {
        reason = "can't open \"" + resolved + "\"";
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // Checked before the resize, so an oversized file costs no memory. Exactly limit bytes still
    // pass.
    if (size < 0 || uint64_t(size) > limit) {
        reason = "\"" + resolved + "\" is too large";
        return false;
    }
    in.seekg(0);
    bytes.resize(size_t(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        reason = "can't read \"" + resolved + "\"";
        return false;
    }
    return true;
}

bool makeFoldersFor(const std::string& file) {
    const fs::path folder = fs::path(file).parent_path();
    if (folder.empty()) return true;
    std::error_code error;
    fs::create_directories(folder, error);
    // create_directories() returns false for a folder that already exists, so the outcome is
    // judged by whether the folder is there.
    return fs::is_directory(folder, error);
}

bool writeFile(const char* path, const void* data, size_t size, std::string& reason) {
    const std::string target = absolutePath(path);
    if (target.empty() || !makeFoldersFor(target)) {
        reason = "can't make the folder of \"" + target + "\"";
        return false;
    }
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    // The flush brings out errors of buffered data while they can still be reported.
    if (!out || !out.write(static_cast<const char*>(data), std::streamsize(size)) || !out.flush()) {
        reason = "can't write \"" + target + "\"";
        return false;
    }
    return true;
}

}  // namespace detail
}  // namespace Unigine

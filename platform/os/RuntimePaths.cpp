#include "platform/os/RuntimePaths.h"

#include <cstdlib>
#include <system_error>

namespace zkos {

std::filesystem::path runtimeDir() {
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
        std::error_code ec;
        if (std::filesystem::is_directory(xdg, ec)) return xdg;
    }
    std::error_code ec;
    auto tmp = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path("/tmp") : tmp;
}

}  // namespace zkos

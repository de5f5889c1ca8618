#include "platform/os/LoadedLibrary.h"

#include <dlfcn.h>

namespace zkos {

std::filesystem::path LoadedFileOf(const void* address) {
    Dl_info info{};
    if (!::dladdr(address, &info) || !info.dli_fname) return {};
    return info.dli_fname;
}

}  // namespace zkos

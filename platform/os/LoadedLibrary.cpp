/*
 * Finds a library next to an already loaded file and looks up entries in it. The first Resolve
 * runs open, which turns the anchor address into a folder and leaves either a handle or a failure
 * text; later calls reuse that outcome.
 */
#include "platform/os/LoadedLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace zkos {

std::filesystem::path LoadedFileOf(const void* address) {
    Dl_info info{};
    if (!::dladdr(address, &info) || !info.dli_fname) return {};
    return info.dli_fname;
}

LibraryBeside::LibraryBeside(const void* anchor, std::string fileName)
    : anchor_(anchor), fileName_(std::move(fileName)) {}

void LibraryBeside::open() {
    const std::filesystem::path beside = LoadedFileOf(anchor_);
    if (beside.empty()) {
        openFailure_ = "no loaded file holds the library that looks for " + fileName_;
        return;
    }
    const std::string path = (beside.parent_path() / fileName_).string();
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* reason = ::dlerror();
        openFailure_ = reason ? reason : "cannot load " + path;
    }
}

void* LibraryBeside::Resolve(const char* entry, std::string& failure) {
    // A failed open is not tried again: call_once counts it as done, and each later call reports
    // the stored reason.
    std::call_once(opened_, [this] { open(); });
    if (!handle_) {
        failure = openFailure_;
        return nullptr;
    }
    void* address = ::dlsym(handle_, entry);
    if (!address) failure = fileName_ + " has no " + entry;
    return address;
}

}  // namespace zkos

#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <type_traits>

namespace zkos {

// The file of the loaded shared library or program that holds the code or data
// at address, as the dynamic loader opened it; empty when no loaded file holds it.
std::filesystem::path LoadedFileOf(const void* address);

// A shared library in the folder of the loaded file that holds `anchor`, opened
// by the first Resolve and kept loaded for the process's life. Lets a library
// leave a heavy dependency out of its own load until a caller needs it.
class LibraryBeside
{
public:
    LibraryBeside(const void* anchor, std::string fileName);
    LibraryBeside(const LibraryBeside&) = delete;
    LibraryBeside& operator=(const LibraryBeside&) = delete;

    // The entry's address; null, with the reason in `failure`, when the library
    // cannot be loaded or has no such entry. Safe to call from several threads.
    void* Resolve(const char* entry, std::string& failure);

    // Resolve, as a pointer to a function of the entry's type.
    template <class FunctionPointer>
    FunctionPointer ResolveFunction(const char* entry, std::string& failure)
    {
        static_assert(std::is_function_v<std::remove_pointer_t<FunctionPointer>>);
        return reinterpret_cast<FunctionPointer>(Resolve(entry, failure));
    }

private:
    void open();

    const void* anchor_;
    std::string fileName_;
    std::once_flag opened_;
    void* handle_ = nullptr;
    std::string openFailure_;
};

}  // namespace zkos

#include "core/tool/gis/GdalLibrary.h"

#include "platform/os/LoadedLibrary.h"

namespace ZKSmartTool {

namespace {

// Something of this library, whose file names the folder the GDAL library lies in.
const char anchor = 0;

// The library and its operations, looked up once.
struct LoadedOperations
{
    zkos::LibraryBeside library{&anchor, ZK_SMART_TOOL_GDAL_LIBRARY};
    IZKTLGdal* operations = nullptr;
    std::string failure;

    LoadedOperations()
    {
        const auto entry = library.ResolveFunction<GdalOperationsFunction>(kGdalOperationsEntry, failure);
        if (entry)
            operations = entry();
    }
};

}  // namespace

IZKTLGdal* GdalLibrary(std::string& failure)
{
    static const LoadedOperations loaded;
    if (!loaded.operations)
        failure = loaded.failure;
    return loaded.operations;
}

IZKTLGdal* GdalLibrary()
{
    std::string failure;
    return GdalLibrary(failure);
}

}  // namespace ZKSmartTool

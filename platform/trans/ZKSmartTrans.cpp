#include "platform/trans/ZKSmartTrans.h"

#include "platform/engine/Base.h"
#include "platform/os/LoadedLibrary.h"
#include "platform/trans/assimp/api/AssimpImport.h"

namespace ZKSmartTrans {

namespace {

// Something of this library, whose file names the folder the Assimp library lies in.
const char anchor = 0;

}  // namespace

bool Cvt3DFileToComp(const std::wstring& path, ZKSmartZkg::SZKLGZkgComp& comp,
                     std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeoImageStream>& images, int limit)
{
    static zkos::LibraryBeside library(&anchor, ZK_SMART_TRANS_ASSIMP_LIBRARY);
    std::string failure;
    const auto convert = library.ResolveFunction<Cvt3DFileToCompFunction>(kCvt3DFileToCompEntry, failure);
    if (!convert) {
        Unigine::Log::error("ZKSmartTrans: no 3D file reader: %s\n", failure.c_str());
        return false;
    }
    return convert(path, comp, images, limit);
}

}  // namespace ZKSmartTrans

/*
 * Converts a ZKG file, or another 3D file by way of an in-memory ZKG composition, into glTF files
 * in an output folder. Both paths feed a walker and then ask it how the run went.
 */
#include "core/tool/formats/convert/CZKTLGltfCvt.h"

#include <limits>
#include <map>

#include "core/tool/formats/convert/CZKTLZkgCvtWalker.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/trans/ZKSmartTrans.h"

namespace ZKSmartTool {

namespace {

// "/" separators (case kept) and a final "/"; the folder is made when missing.
std::wstring prepareOutputDir(const std::wstring& dir)
{
    std::wstring out = CZKTLStrTool::WithForwardSlashes(dir);
    if (out.back() != L'/')
        out += L'/';
    if (!CZKTLFileTool::IsDirExist(out))
        CZKTLFileTool::CreateAbsentDir(out);
    return out;
}

// Adds to the names already in the list and leaves it untouched on failure.
bool finish(const CZKTLZkgCvtWalker& walker, std::vector<std::wstring>& names)
{
    if (!walker.HasEnded() || !walker.GetErrorText().empty())
        return false;
    for (const auto& name : walker.GetOutputNames())
        names.push_back(name + L".gltf");
    return true;
}

}  // namespace

bool CZKTLGltfCvt::CvtZkgToGltf(const std::wstring& file, const std::wstring& outputDir,
                                std::vector<std::wstring>& names, bool outlineMode)
{
    if (file.empty() || outputDir.empty())
        return false;
    CZKTLZkgCvtWalker walker(prepareOutputDir(outputDir), true, outlineMode);
    // The outcome is read from the walker's state in finish.
    CZKTLGeoTool::IterZkg(file, &walker);
    return finish(walker, names);
}

bool CZKTLGltfCvt::Cvt3DFileToGltf(const std::wstring& file, const std::wstring& outputDir,
                                   std::vector<std::wstring>& names)
{
    if (file.empty() || outputDir.empty())
        return false;
    ZKSmartZkg::SZKLGZkgComp comp;
    std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeoImageStream> images;
    // Runs before the walker is built, so a file that cannot be converted leaves no new folder
    // behind.
    if (!ZKSmartTrans::Cvt3DFileToComp(file, comp, images, std::numeric_limits<int>::max()))
        return false;
    CZKTLZkgCvtWalker walker(prepareOutputDir(outputDir), false, false);
    walker.SetTextureStreams(std::move(images));
    for (const auto& geo : comp.geos)
        walker.AddGeo(comp.attr, geo.geo, nullptr);
    // No file iteration drives the walker here, so its end is announced by hand; finish rejects a
    // walker that has not ended.
    walker.OnEnd();
    return finish(walker, names);
}

}  // namespace ZKSmartTool

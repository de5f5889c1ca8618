#pragma once

// Static helpers of the model database: triangle normals, a box-shaped block
// and the overlap of two boxes for the importers and tile providers, white
// removed from an image, the project GUID of a resource path, and the clone of
// a local project under a new GUID with the row readers and writers it uses.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/tool/util/CZKTLJson.h"
#include "platform/format/SZKFTGuid.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/zkg/SZKLGZkgGeo.h"

namespace ZKSmartDB {

class CZKDBTool
{
public:
    using SZKFTGuid = ZKSmartFormat::SZKFTGuid;
    using CZKIMBoundingBox = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;

    CZKDBTool() = delete;

    // Vertex normals from the engine (smoothing angle pi/2); nothing without
    // positions, with one normal per position already, or without an engine mesh.
    static void CreateTrangleNorm(ZKSmartZkg::SZKLGZkgGeoTrangle& tri);
    // Pure white becomes (254, 255, 255); transparent turns true when some
    // alpha is below 255 and is never turned false here.
    static void DealGeoImageNoWhite(ZKSmartZkg::SZKLGZkgGeoImage* image, bool& transparent);
    // Copies "<root>/proj_<source>" to "<root>/proj_<target>" and gives the
    // copy, and the copies of the sub-projects its rows name, new GUIDs. The
    // source is never changed; a failed clone leaves the partial copy. Both
    // GUIDs, and the sub-project GUIDs read from the rows, must be GUID text.
    static bool CloneProjResource(const std::wstring& root, const SZKFTGuid& source, const SZKFTGuid& target);
    // Appends a closed box of 12 vertices and 12 triangles; indices count from 0.
    static void CreateTerTrangle(const CZKIMBoundingBox& box, ZKSmartZkg::SZKLGZkgGeoTrangle& tri);
    // The share of a's volume inside b; 0 when a has no volume.
    static double GetBoxOverlapRatio(const CZKIMBoundingBox& a, const CZKIMBoundingBox& b);
    // The text after the first "proj_" up to the next "/"; empty without either.
    static std::wstring ExtractProjGuid(const std::wstring& path);

private:
    // Source GUID text -> target GUID text of every project of one clone.
    using CloneMap = std::map<std::wstring, std::wstring>;

    static bool cloneProject(const std::wstring& root, const std::wstring& source, const std::wstring& target,
                             CloneMap& cloned);
    // Rewrites the copied store; subProjects receives the sub-projects still
    // to clone, old GUID text -> new GUID text.
    static bool CloneProjDataFile(const std::wstring& store, const std::wstring& oldText, const std::wstring& newText,
                                  CloneMap& cloned, CloneMap& subProjects);
    static bool CloneUnresFile(const std::wstring& file, const std::wstring& oldText, const std::wstring& newText);
    // Every row's "Info" parsed, with "version" = "Ver"; true with nothing for a missing table.
    static bool GetDataInfo(const std::string& store, const std::string& table,
                            std::vector<ZKSmartTool::CZKTLJson>& docs);
    // Inserts the documents in one transaction with Flag 0; the first failed insert undoes all.
    static bool SaveDataInfo(const std::string& store, const std::string& table,
                             const std::vector<ZKSmartTool::CZKTLJson>& docs);
};

}  // namespace ZKSmartDB

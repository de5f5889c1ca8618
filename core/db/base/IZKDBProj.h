/*
 * Declares the abstract interface through which the rest of the program works with one project, so
 * callers depend on neither its storage nor its import code. Imports bring in components or scene
 * objects, while the getters and setters work on the project's document. The centre, the
 * projection and the project transform tie the coordinate conversions together, so a change to one
 * of them affects results read later. Positions, boxes and transforms have the same C++ type in
 * every frame, and the caller must keep track of which frame a value is in.
 */
#pragma once

// One project: its document and parameters, coordinate frames, store,
// resource and BIM managers, and the imports that bring models and layers in.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/tool/util/CZKTLJson.h"
#include "platform/format/SZKFTGuid.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "platform/zkg/SZKLGZkgComp.h"
#include "platform/zkg/SZKLGZkgGeo.h"

namespace ZKSmartUnigine {
class CZKUNImage;
}

namespace ZKSmartDB {

// Declarations are enough because the interface uses these types only by pointer or reference.
// Code that calls into a returned manager must include that manager's own header.
class CZKDBMod;
class IZKDBBimMgr;
class IZKDBComp;
class IZKDBImptZkgCall;
class IZKDBProjMgr;
class IZKDBResMgr;
// Keep the struct keyword in step with the definition: the Microsoft ABI encodes class and struct
// differently in symbol names, so a mismatch can fail at link time.
struct SZKDBImptZkgOpt;

// One level of the level map of a project.
struct SZKDBLevelInfo
{
    // The zero defaults matter for map access: levels[key] on a new key creates an entry with all
    // three fields 0.
    double level = 0.0;
    double height = 0.0;
    // LevelInfoMap sorts by its text key, so "F10" comes before "F2"; this number is independent
    // of that sorting.
    std::int32_t order = 0;
};

using LevelInfoMap = std::map<std::wstring, SZKDBLevelInfo>;
using ZkgCompList = std::vector<ZKSmartZkg::SZKLGZkgComp>;
using ZkgTextureMap = std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeoImageStream>;

// Coordinates: geographic = WGS 84 degrees and height; local = the project's
// plane coordinates minus those of its centre; world = earth-centred.
// Setters of document keys mark the project changed.
class IZKDBProj
{
public:
    using SZKFTGuid = ZKSmartFormat::SZKFTGuid;
    using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;
    using CZKIMTransf = ZKIM::GeometryPrimitiveResource::CZKIMTransf;
    using CZKIMBoundingBox = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
    using Json = ZKSmartTool::CZKTLJson;

    virtual SZKFTGuid GetGuid() = 0;
    // The project manager owns its projects, so callers delete neither this pointer nor the
    // project.
    virtual IZKDBProjMgr* GetProjMgr() = 0;
    virtual IZKDBResMgr* GetResMgr() = 0;
    // Null unless the project's type is "BIM".
    virtual IZKDBBimMgr* GetBimMgr() = 0;

    virtual bool ImportEngineScene(const std::wstring& folder, int maxImageWidth, int maxImageHeight) = 0;
    virtual bool ImportZkg(const std::wstring& path, const SZKDBImptZkgOpt& options) = 0;
    virtual bool ImportZkgAsTiles(const std::wstring& path, const SZKDBImptZkgOpt& options) = 0;
    virtual bool ImportZkgAsModel(const std::wstring& path, const SZKDBImptZkgOpt& options) = 0;
    virtual bool ImportVxmAsTiles(const std::wstring& path, const SZKDBImptZkgOpt& options,
                                  IZKDBImptZkgCall* progress) = 0;
    virtual bool ImportVxmAsModel(const std::wstring& path, const SZKDBImptZkgOpt& options,
                                  IZKDBImptZkgCall* progress) = 0;
    // The first three arguments are all strings, so a swapped pair still compiles.
    virtual bool ExportZkgToEngine(const std::wstring& path, const std::wstring& name,
                                   const std::wstring& outputFolder, bool flag, const CZKIMTransf& transf) = 0;
    virtual bool ImportModelJson(const std::wstring& path) = 0;
    virtual bool ImportDwg(const std::wstring& path, const SZKDBImptZkgOpt& options) = 0;
    // The layer calls return the component instead of a bool. The two flags here can be swapped
    // without a compiler error.
    virtual IZKDBComp* AddI3sLayer(const std::wstring& url, bool moveCentre, bool localProj) = 0;
    virtual IZKDBComp* AddTileLayer(const std::wstring& terrainUrl, const std::wstring& mapUrl,
                                    bool moveCentre) = 0;
    virtual IZKDBComp* Add3DTiles(const std::wstring& url, bool moveCentre) = 0;
    virtual bool Import3DFile(const std::wstring& path) = 0;
    virtual bool Import3DFileList(const std::wstring& path) = 0;
    // The set holds pointers, so a component appears once and iteration follows addresses, not the
    // order of import. Pass an empty set to see only what this import made.
    virtual bool ImportZkgData(const ZkgCompList& comps, const ZkgTextureMap& textures,
                               const SZKDBImptZkgOpt& options, std::set<IZKDBComp*>& created) = 0;
    virtual bool ImportZkgDataAsTiles(const ZkgCompList& comps, const ZkgTextureMap& textures,
                                      const SZKDBImptZkgOpt& options, std::set<IZKDBComp*>& created) = 0;
    // Gives a scene object, not a component; IZKDBProjMgr::CreateCompByMod takes such an object
    // together with its project.
    virtual CZKDBMod* ImportLodCluster(const std::wstring& folder) = 0;
    virtual CZKDBMod* ImportGltfFile(const std::wstring& file, const std::wstring& modType) = 0;
    virtual bool LoadUnresNode() = 0;
    virtual bool UnloadUnresNode() = 0;

    // "proj_" + GUID text.
    virtual std::wstring GetFolderName() = 0;
    virtual std::wstring GetUnresDir() = 0;
    virtual CZKIMPosition GetGeoCenter() = 0;
    // Local coordinates are measured from this centre, so moving it changes which place an already
    // computed local value denotes.
    virtual void SetGeoCenter(const CZKIMPosition& centre) = 0;
    virtual std::wstring GetName() = 0;
    virtual void SetName(const std::wstring& name) = 0;
    virtual std::wstring GetType() = 0;
    // Any type other than "BIM" leaves GetBimMgr null, so code that handles projects of several
    // types must test that pointer.
    virtual void SetType(const std::wstring& type) = 0;
    virtual std::wstring GetOfficeId() = 0;
    virtual void SetOfficeId(const std::wstring& officeId) = 0;
    virtual double GetWidth() = 0;
    virtual void SetWidth(double width) = 0;
    virtual double GetHeight() = 0;
    virtual void SetHeight(double height) = 0;
    virtual void SetParam(const std::wstring& key, const std::wstring& value) = 0;
    virtual std::wstring GetParam(const std::wstring& key) = 0;
    virtual void SetFloorConfig(const std::wstring& config) = 0;
    virtual std::wstring GetFloorConfig() = 0;
    // This is the list in which the BIM manager keeps the attached projects and their transforms.
    // Start from GetAssignProj and edit that value, or the entries already there are lost.
    virtual void SetAssignProj(const Json& assignProj) = 0;
    virtual Json GetAssignProj() = 0;
    // Takes the box before the project transform. Don't write back what GetBimResBox returns: with
    // a shift of 10, a stored 5 reads as 15, and storing 15 would then read as 25.
    virtual void SetBimResBox(const CZKIMBoundingBox& box) = 0;
    // Moved by the project transform; false without a stored box.
    virtual bool GetBimResBox(CZKIMBoundingBox& box) = 0;
    virtual void SetLevelInfoMap(const LevelInfoMap& levels) = 0;
    virtual void GetLevelInfoMap(LevelInfoMap& levels) = 0;
    // GetLevelInfoMap returns no result, so ask here whether the project has a level map.
    virtual bool HasLevelInfoMap() = 0;
    virtual void Set3DTileMinLvl(int level) = 0;
    virtual int Get3DTileMinLvl() = 0;
    virtual void SetCode(const std::wstring& code) = 0;
    virtual std::wstring GetCode() = 0;
    // Without a stored tree GetDirTree leaves the caller's value as it was, so a variable reused
    // for several projects can still hold the previous tree.
    virtual void SetDirTree(const Json& tree) = 0;
    // Copied only when the document has one.
    virtual void GetDirTree(Json& tree) = 0;
    // Plane coordinates depend on the projection, so local values computed under one text don't
    // carry over to another.
    virtual void SetProj4(const std::wstring& proj4) = 0;
    virtual std::wstring GetProj4() = 0;
    virtual CZKIMPosition GetCenterPlanePt() = 0;
    // With the centre at plane (500000, 3000000), a point that projects to (500010, 3000020)
    // becomes local (10, 20). The input is in degrees.
    virtual CZKIMPosition CvtGeoToLocal(const CZKIMPosition& geo) = 0;
    virtual CZKIMPosition CvtLocalToGeo(const CZKIMPosition& local) = 0;
    // Earth-centred values reach about 6.4 million metres, where a 32-bit float moves in steps of
    // 0.5 m; keep them in double.
    virtual CZKIMTransf GetLocalToWorldTransf(const CZKIMTransf& local) = 0;
    virtual CZKIMTransf GetWorldToLocalTransf(const CZKIMTransf& world) = 0;
    // Angles in this box are radians, unlike the degrees of geographic positions: 90 degrees is
    // about 1.5708 here.
    virtual CZKIMBoundingBox CvtLocalBoxToRadianBox(const CZKIMBoundingBox& local) = 0;
    virtual CZKIMBoundingBox CvtRadianBoxToLocalBox(const CZKIMBoundingBox& radian) = 0;
    // World and local axes are generally not parallel, so an axis-aligned result can't match the
    // turned box exactly: a unit square turned by 45 degrees needs a box about 1.41 wide.
    virtual CZKIMBoundingBox CvtWorldBoxToLocalBox(const CZKIMBoundingBox& world) = 0;
    virtual void SetConfig(const std::wstring& jsonText) = 0;
    virtual std::wstring GetConfig() = 0;
    virtual bool SetImage(const ZKSmartUnigine::CZKUNImage& image) = 0;
    virtual std::wstring GetImagePath() = 0;
    virtual void SetTransf(const CZKIMTransf& transf) = 0;
    virtual CZKIMTransf GetTransf() = 0;
    virtual void SetHistory(std::int64_t history) = 0;
    virtual std::int64_t GetHistory() = 0;
    virtual void AddTilesHole(const std::wstring& text) = 0;
    // Unlike the other imports from a path it returns nothing, so the call itself doesn't tell the
    // caller whether it succeeded.
    virtual void ImportZkgToTilesProj(const std::wstring& path) = 0;
    virtual ~IZKDBProj() = default;
};

}  // namespace ZKSmartDB

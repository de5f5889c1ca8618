/*
 * Gathers the parts of one project in a single object that the project manager owns: the document,
 * the managers, the store and the projection sit in it by value and live exactly as long as it
 * does. Init or Load has to succeed before the manager hands a project out. A save then reads the
 * row, the parameters and the resource changes through the accessors at the end of the public part
 * and writes them into the project's store. The conversions between frames rest on two project
 * values, the geographic centre and the PROJ text.
 */
#pragma once

// One project: its document (the project row and its parameters), the
// store, resource and BIM managers it embeds, the conversions between its
// local frame, geographic and earth-centred coordinates, and the imports.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "core/db/base/RuntimeInternals.h"
#include "core/db/project/CZKDBBimMgr.h"
#include "core/db/project/CZKDBProjDocument.h"
#include "core/db/project/CZKDBProjection.h"
#include "core/db/project/CZKDBResMgr.h"
#include "core/db/store/datastore/CZKDBDataStore.h"
#include "core/db/store/datastore/IZKDBDataStoreOwner.h"

namespace ZKSmartDB {

class CZKDBProjMgr;

// The manager casts the IZKDBProj pointers it is given to this class without a check, so no other
// implementation of that interface may be passed to it.
class CZKDBProj : public ProjInternal, public IZKDBDataStoreOwner
{
public:
    explicit CZKDBProj(CZKDBProjMgr* owner);
    ~CZKDBProj() override;
    // A copy would share m_projection's callback, which captures this, and so read the PROJ text
    // of the project it was copied from.
    CZKDBProj(const CZKDBProj&) = delete;
    CZKDBProj& operator=(const CZKDBProj&) = delete;

    // Prepares the object on its store; an empty root is the engine's data
    // folder. False without a root, or for a GUID that is not GUID text.
    bool Init(const SZKFTGuid& guid, const std::wstring& rootDir);
    // Init, then the project row read (with the server's copy when missing) and checked.
    bool Load(const SZKFTGuid& guid, const std::wstring& rootDir);
    bool ParseProjJson(const Json& row);

    SZKFTGuid GetGuid() override;
    IZKDBProjMgr* GetProjMgr() override;
    IZKDBResMgr* GetResMgr() override;
    IZKDBBimMgr* GetBimMgr() override;
    bool ImportEngineScene(const std::wstring& folder, int maxImageWidth, int maxImageHeight) override;
    bool ImportZkg(const std::wstring& path, const SZKDBImptZkgOpt& options) override;
    bool ImportZkgAsTiles(const std::wstring& path, const SZKDBImptZkgOpt& options) override;
    // CreateProjByFile runs this on a newly made project and hands the project out only when the
    // answer is true.
    bool ImportZkgAsModel(const std::wstring& path, const SZKDBImptZkgOpt& options) override;
    bool ImportVxmAsTiles(const std::wstring& path, const SZKDBImptZkgOpt& options, IZKDBImptZkgCall* progress) override;
    bool ImportVxmAsModel(const std::wstring& path, const SZKDBImptZkgOpt& options, IZKDBImptZkgCall* progress) override;
    bool ExportZkgToEngine(const std::wstring& path, const std::wstring& name, const std::wstring& outputFolder,
                           bool flag, const CZKIMTransf& transf) override;
    bool ImportModelJson(const std::wstring& path) override;
    bool ImportDwg(const std::wstring& path, const SZKDBImptZkgOpt& options) override;
    IZKDBComp* AddI3sLayer(const std::wstring& url, bool moveCentre, bool localProj) override;
    IZKDBComp* AddTileLayer(const std::wstring& terrainUrl, const std::wstring& mapUrl, bool moveCentre) override;
    IZKDBComp* Add3DTiles(const std::wstring& url, bool moveCentre) override;
    bool Import3DFile(const std::wstring& path) override;
    bool Import3DFileList(const std::wstring& path) override;
    bool ImportZkgData(const ZkgCompList& comps, const ZkgTextureMap& textures, const SZKDBImptZkgOpt& options,
                       std::set<IZKDBComp*>& created) override;
    bool ImportZkgDataAsTiles(const ZkgCompList& comps, const ZkgTextureMap& textures,
                              const SZKDBImptZkgOpt& options, std::set<IZKDBComp*>& created) override;
    CZKDBMod* ImportLodCluster(const std::wstring& folder) override;
    CZKDBMod* ImportGltfFile(const std::wstring& file, const std::wstring& modType) override;
    bool LoadUnresNode() override;
    bool UnloadUnresNode() override;
    std::wstring GetFolderName() override;
    std::wstring GetUnresDir() override;
    // The UTM and PROJ conversions ask for the centre on each point, so moving it changes where
    // the same local coordinates lie on the earth.
    CZKIMPosition GetGeoCenter() override;
    void SetGeoCenter(const CZKIMPosition& centre) override;
    std::wstring GetName() override;
    void SetName(const std::wstring& name) override;
    std::wstring GetType() override;
    void SetType(const std::wstring& type) override;
    std::wstring GetOfficeId() override;
    void SetOfficeId(const std::wstring& officeId) override;
    double GetWidth() override;
    void SetWidth(double width) override;
    double GetHeight() override;
    void SetHeight(double height) override;
    void SetParam(const std::wstring& key, const std::wstring& value) override;
    std::wstring GetParam(const std::wstring& key) override;
    void SetFloorConfig(const std::wstring& config) override;
    std::wstring GetFloorConfig() override;
    void SetAssignProj(const Json& assignProj) override;
    Json GetAssignProj() override;
    void SetBimResBox(const CZKIMBoundingBox& box) override;
    bool GetBimResBox(CZKIMBoundingBox& box) override;
    void SetLevelInfoMap(const LevelInfoMap& levels) override;
    void GetLevelInfoMap(LevelInfoMap& levels) override;
    bool HasLevelInfoMap() override;
    void Set3DTileMinLvl(int level) override;
    int Get3DTileMinLvl() override;
    void SetCode(const std::wstring& code) override;
    std::wstring GetCode() override;
    void SetDirTree(const Json& tree) override;
    void GetDirTree(Json& tree) override;
    // The text also chooses the frame: empty means UTM around the centre, "local proj" means no
    // projection, and anything else is taken as a PROJ definition.
    void SetProj4(const std::wstring& proj4) override;
    std::wstring GetProj4() override;
    CZKIMPosition GetCenterPlanePt() override;
    CZKIMPosition CvtGeoToLocal(const CZKIMPosition& geo) override;
    CZKIMPosition CvtLocalToGeo(const CZKIMPosition& local) override;
    CZKIMTransf GetLocalToWorldTransf(const CZKIMTransf& local) override;
    CZKIMTransf GetWorldToLocalTransf(const CZKIMTransf& world) override;
    CZKIMBoundingBox CvtLocalBoxToRadianBox(const CZKIMBoundingBox& local) override;
    CZKIMBoundingBox CvtRadianBoxToLocalBox(const CZKIMBoundingBox& radian) override;
    CZKIMBoundingBox CvtWorldBoxToLocalBox(const CZKIMBoundingBox& world) override;
    void SetConfig(const std::wstring& jsonText) override;
    std::wstring GetConfig() override;
    bool SetImage(const ZKSmartUnigine::CZKUNImage& image) override;
    std::wstring GetImagePath() override;
    void SetTransf(const CZKIMTransf& transf) override;
    CZKIMTransf GetTransf() override;
    void SetHistory(std::int64_t history) override;
    std::int64_t GetHistory() override;
    void AddTilesHole(const std::wstring& text) override;
    void ImportZkgToTilesProj(const std::wstring& path) override;

    // The manager dereferences the answer unchecked, in a save for instance, so it must not be
    // null.
    CZKDBDataStore* GetDataStore() override;

    // Differs from the GetGuid above only in const, and both override a base's method; a call
    // through a const project picks this one.
    SZKFTGuid GetGuid() const override;
    std::wstring GetRootDir() const override;
    CZKDBNetAccess* GetNetAccess() const override;
    void SetLastError(const std::wstring& text) override;
    bool UploadResChange(const SZKDBResChange& change, bool quick) override;
    bool SyncResDir(const std::wstring& folder) override;
    bool QuickSyncResDir(const std::wstring& folder) override;

    CZKDBProjMgr* GetOwner() const { return m_owner; }
    // A save calls CollectResChange on it before the stores are written, and ClearResChange only
    // if this project's store took its rows.
    CZKDBResMgr& GetResManager() { return m_resMgr; }
    CZKDBBimMgr& GetBimManager() { return m_bimMgr; }
    // The project row without "id" and "properties", and the "properties" object.
    const Json& GetDocument() const { return m_document.Row(); }
    // Kept apart from the row; a save joins the two again under "properties", and leaves that key
    // out when there are no parameters.
    const Json& GetParamDocument() const { return m_document.Params(); }

private:
    ZKSmartUnigine::IZKUNContext* context() const;
    // Through the PROJ definition; a point of NaN coordinates, with the reason
    // as the last error, when PROJ refuses the definition.
    CZKIMPosition projectToPlane(const CZKIMPosition& geo);
    CZKIMPosition projectToGeo(const CZKIMPosition& plane);
    // Removes the folders of imports that never reached a save.
    void removeImportLeftovers();

    // A back pointer without ownership. The manager holds its registered projects in unique_ptrs
    // and empties that map in its own destructor, so it outlives them.
    CZKDBProjMgr* const m_owner;
    CZKIMTransf m_transf;
    SZKFTGuid m_guid;
    // Has no default constructor: the project's constructor must give it a change callback, and a
    // callable one, as each write calls it unchecked.
    CZKDBProjDocument m_document;
    CZKDBResMgr m_resMgr;
    CZKDBBimMgr m_bimMgr;
    CZKDBDataStore m_store;
    // Gets the definition through a callback instead of a fixed string, because SetProj4 can
    // change it during the project's life.
    CZKDBProjection m_projection{[this] { return GetProj4(); }};
    std::int64_t m_history = -1;
};

}  // namespace ZKSmartDB

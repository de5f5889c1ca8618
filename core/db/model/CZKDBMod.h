#pragma once

// The base of every scene object of a project: identity, placement, visible
// range, border prism, the components it draws and free string properties,
// with the scene-object JSON that its assembly row keeps.
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include <pplx/pplxtasks.h>

#include "core/db/model/SZKDBModData.h"
#include "core/tool/geometry/CameraRecords.h"
#include "core/tool/util/CZKTLJson.h"

namespace ZKSmartUnigine {
class CZKUNMat;
class IZKUNContext;
class IZKUNVirAnimation;
}  // namespace ZKSmartUnigine

namespace ZKSmartDB {

class CZKDBAss;
class CZKDBComp;
class IZKDBComp;
class ProjInternal;
class ProjMgrInternal;
struct SZKDBShowInfo;

// Operations that reach the project go through the owning assembly and do
// nothing without one. Scene objects are neither copied nor assigned.
class CZKDBMod
{
public:
    using Json = ZKSmartTool::CZKTLJson;
    using SZKFTGuid = ZKSmartFormat::SZKFTGuid;
    using CZKIMTransf = ZKIM::GeometryPrimitiveResource::CZKIMTransf;

    CZKDBMod(const CZKDBMod&) = delete;
    CZKDBMod& operator=(const CZKDBMod&) = delete;

    virtual ~CZKDBMod();
    // The animation the engine object of the assembly plays; none by default.
    virtual ZKSmartUnigine::IZKUNVirAnimation* GetUNVirAnimation();
    virtual std::wstring GetType() const = 0;
    // Fills the record; the task yields "" on success or an error text, and throws nothing.
    virtual pplx::task<std::wstring> GetShowInfo(std::shared_ptr<SZKDBShowInfo> info) = 0;
    // A kind that overrides neither can be neither loaded nor saved.
    virtual bool LoadForwardInfo(const Json& root, const Json& properties);
    virtual bool SaveForwardInfo(Json& root, Json& properties) const;
    // False when the material took one of the object's own images and may no longer be shared.
    virtual bool OnMat(ZKSmartUnigine::CZKUNMat& material, const ZKSmartPyramid::SZKTLMat& description);
    virtual void OnCamera(const ZKSmartPyramid::SZKTLCamera& camera, const ZKSmartTool::SZKTLFrustum& frustum,
                          double viewWidth, double viewHeight);
    // Asked on the camera thread after each OnCamera: true while a fetch or a
    // read that the camera passes started has not ended. None by default.
    virtual bool IsLoading() const;
    virtual void OnRemoveInScene();
    virtual void OnAddInScene();

    void SetAss(CZKDBAss* ass) { m_ass = ass; }
    CZKDBAss* GetAss() const { return m_ass; }
    SZKDBModData* GetData() const { return m_data.get(); }
    // Not reported.
    void SetGuid(const SZKFTGuid& guid);
    SZKFTGuid GetGuid() const;

    bool LoadInfo(const Json& json);
    bool SaveInfo(Json& json) const;

    // Setters report the change.
    void SetGeometricError(double error);
    double GetGeometricError() const;
    void SetMinVisible(double distance);
    double GetMinVisible() const;
    void SetMaxVisible(double distance);
    double GetMaxVisible() const;
    void SetPath(const std::wstring& path);
    std::wstring GetPath() const;
    void SetRefine(const std::wstring& refine);
    std::wstring GetRefine() const;
    // Not reported for a tile.
    void SetTransf(const CZKIMTransf& transf);
    CZKIMTransf GetTransf() const;
    void SetBorderInfo(const ZKSmartPyramid::SZKTLBorderInfo& border);
    // Moved by the transform; false, untouched, without footprint points.
    bool GetBorderInfo(ZKSmartPyramid::SZKTLBorderInfo& border) const;
    void SetValue(const std::wstring& key, const std::wstring& value);
    std::wstring GetValue(const std::wstring& key) const;

    const std::set<SZKFTGuid>& GetCompGuidSet() const;
    void AddComp(IZKDBComp* comp);
    void RemoveComp(const SZKFTGuid& compGuid);
    void ClearAllComp();
    // False without an assembly or update manager.
    bool RebuildDraw();

    void EnableTileMod(bool on);
    bool IsTileMod() const;
    // Bytes of the own images (width x height x 4 each), in 64 bits.
    std::int64_t GetImageNum() const;

protected:
    CZKDBMod();

    virtual void ClearOwn();
    virtual void AddCompForward(const SZKFTGuid& compGuid, const CZKIMTransf& compTransf);
    virtual void RemoveCompForward(const SZKFTGuid& compGuid);

    void SetCompGuidSet(const std::set<SZKFTGuid>& guids);
    void NotifyModChanged();
    ProjInternal* GetProj() const;
    ProjMgrInternal* GetProjMgr() const;
    ZKSmartUnigine::IZKUNContext* GetContext() const;
    CZKDBComp* GetComp(const SZKFTGuid& guid) const;
    ZKSmartUnigine::CZKUNImage* GetOwnImage(const std::wstring& key) const;
    // Takes ownership; an existing key keeps its image and the new one is freed.
    void AddOwnImage(const std::wstring& key, std::unique_ptr<ZKSmartUnigine::CZKUNImage> image);
    void AddOwnMatGuid(const SZKFTGuid& guid);
    std::set<SZKFTGuid>& GetOwnMatGuidSet();

private:
    void clearOwnParts();

    CZKDBAss* m_ass = nullptr;
    std::unique_ptr<SZKDBModData> m_data;
};

}  // namespace ZKSmartDB

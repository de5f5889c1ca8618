#pragma once

// The one implementation of IZKDBComp, with the component row and
// BIM-property row JSON that the project store keeps.
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/db/base/IZKDBComp.h"
#include "core/tool/util/CZKTLJson.h"
#include "core/tool/util/Status.h"

namespace ZKSmartUnigine {
class IZKUNSceneManager;
}

namespace ZKSmartDB {

class CZKDBAss;
class ProjInternal;
class ProjMgrInternal;

// Pushes to the engine go through every live assembly (registered and not
// removed in the project manager), or, without assemblies, straight to the
// scene manager as a patch under the component's own GUID.
class CZKDBComp : public IZKDBComp
{
public:
    using Json = ZKSmartTool::CZKTLJson;

    explicit CZKDBComp(ProjInternal* proj);
    // A component whose row is read next (LoadInfo and LoadStoredText set its
    // GUID): none is made for it.
    struct RowToRead
    {
    };
    CZKDBComp(ProjInternal* proj, RowToRead);
    // Copies every property, the BIM cache and the assembly set included.
    CZKDBComp(const CZKDBComp& other);
    CZKDBComp& operator=(const CZKDBComp&) = delete;
    ~CZKDBComp() override;

    SZKFTGuid GetGuid() override;
    void SetIndex(int index) override;
    int GetIndex() override;
    void SetBimGuid(const SZKFTGuid& guid) override;
    SZKFTGuid GetBimGuid() override;
    void SetSubProjGuid(const SZKFTGuid& guid) override;
    SZKFTGuid GetSubProjGuid() override;
    void SetType(const std::wstring& type) override;
    std::wstring GetType() override;
    void SetInnerType(const std::wstring& type) override;
    std::wstring GetInnerType() override;
    void SetName(const std::wstring& name) override;
    std::wstring GetName() override;
    void SetMainType(const std::wstring& type) override;
    std::wstring GetMainType() override;
    void SetSubType(const std::wstring& type) override;
    std::wstring GetSubType() override;
    void SetFloor(const std::wstring& floor) override;
    std::wstring GetFloor() override;
    void SetSpecialty(const std::wstring& specialty) override;
    std::wstring GetSpecialty() override;
    void SetLocationGuid(const SZKFTGuid& guid) override;
    SZKFTGuid GetLocationGuid() override;
    std::wstring GetDummyParent() override;
    void SetDummyParent(const std::wstring& parent) override;
    std::wstring GetGroupId() override;
    void SetGroupId(const std::wstring& groupId) override;
    void GetBimProjGuidAry(std::vector<SZKFTGuid>& guids) override;
    void SetBimProjGuidAry(const std::vector<SZKFTGuid>& guids) override;
    void SetParam(const std::wstring& key, const std::wstring& value) override;
    std::wstring GetParam(const std::wstring& key) override;
    void RemoveParam(const std::wstring& key) override;
    void ClearParam() override;
    IZKDBProj* GetProj() override;
    void SetVectorInfo(const ZKSmartPyramid::SZKTLVectorInfo& info) override;
    bool GetVectorInfo(ZKSmartPyramid::SZKTLVectorInfo& info) override;
    void SetBorderInfo(const ZKSmartPyramid::SZKTLBorderInfo& border) override;
    bool GetBorderInfo(ZKSmartPyramid::SZKTLBorderInfo& border) override;
    bool GetLocalBorderInfo(ZKSmartPyramid::SZKTLBorderInfo& border) override;
    bool LoadBimProperty(BimPropertyMap& properties) override;
    std::set<SZKFTGuid>& GetAssGuidSet() override;
    void ClearAssGuidSet() override;
    void SetCimProperty(const std::wstring& jsonText) override;
    std::wstring GetCimProperty() override;
    void SetGroupTransf(const CZKIMTransf& transf) override;
    CZKIMTransf GetGroupTransf() override;
    void SetCode(const std::wstring& code) override;
    std::wstring GetCode() override;
    void SetDir(const std::wstring& dir) override;
    std::wstring GetDir() override;
    void SetSystem(const std::wstring& system) override;
    std::wstring GetSystem() override;
    void SetSaveEnable(bool enable) override;
    void SetTransf(const CZKIMTransf& worldTransf) override;
    CZKIMTransf GetTransf() override;
    bool GetBox(CZKIMBoundingBox& box) override;
    bool GetCenterPt(CZKIMPosition& point) override;
    bool IsVisible() override;
    void SetVisible(bool visible) override;
    bool GetDisplayFlag() override;
    void SetDisplayFlag(bool flag) override;
    bool IsSelected() override;
    void SetSelected(bool selected) override;
    void SetColor(const ZKSmartZkg::SZKLGZkgClr& color) override;
    bool GetColor(ZKSmartZkg::SZKLGZkgClr& color) override;
    void ClearColor() override;
    bool RebuildAss() override;

    // Row JSON of the project store; LoadInfo never fails.
    bool LoadInfo(const Json& row);
    // Reads the row straight from its stored text, as LoadInfo reads the
    // parsed document; false, with the component untouched, for a text that
    // needs the document (the caller parses it and calls LoadInfo).
    bool LoadStoredText(const std::string& text);
    bool SaveInfo(Json& row) const;
    bool SaveBimProperty(Json& row) const;
    void NotifyCompChanged();

    // For the project manager and the importers; neither reports.
    void SetGuid(const SZKFTGuid& guid) { m_guid = guid; }
    void SetBimPropMap(const BimPropertyMap& properties) { m_bimPropMap = properties; }
    // The border prism box (the footprint at bottom and bottom + height); false without footprint.
    bool GetBorderBox(CZKIMBoundingBox& box);
    // A move of a component drawn as a patch of a batched object is kept in
    // the object's frame and saved, so that it is shown again after a reload.
    bool HasPatchTransf() const { return m_hasPatchTransf; }
    CZKIMTransf GetPatchTransf() const { return m_patchTransf; }
    // The change epoch of the last mark; 0 never marked. A
    // copy starts unmarked.
    std::uint64_t GetMarkEpoch() const { return m_markEpoch; }
    void SetMarkEpoch(std::uint64_t epoch) { m_markEpoch = epoch; }

    // The longest LoadBimProperty waits on the calling thread for a server fetch.
    static void SetBimFetchWait(std::chrono::milliseconds wait);

private:
    // The live assemblies in GUID order.
    std::vector<CZKDBAss*> liveAsses() const;
    // The same for the pushes of the component's state, on the engine thread:
    // looked up again only when the manager's assemblies or the component's
    // assembly GUIDs changed since the last look-up.
    const std::vector<CZKDBAss*>& pushTargets();
    ProjMgrInternal* projMgr() const;
    // The scene manager when the chain to it is complete; null otherwise.
    ZKSmartUnigine::IZKUNSceneManager* sceneManager() const;
    // A display change goes to each live assembly that draws the component;
    // drawn by none, to the component's own patch instance in the scene.
    void pushDisplay(void (CZKDBAss::*toAss)(CZKDBComp*),
                     const std::function<void(ZKSmartUnigine::IZKUNSceneManager&)>& toPatch);
    void setAndReport(std::wstring& member, const std::wstring& value);
    void setAndReport(SZKFTGuid& member, const SZKFTGuid& value);
    // True when the server row was stored, false when the fetch failed or is still running.
    bool fetchBimRow();
    void readBimProperties(const Json& row);

    ProjInternal* m_proj;
    int m_index = -1;
    SZKFTGuid m_guid;
    SZKFTGuid m_bimGuid;
    SZKFTGuid m_subProjGuid;
    std::wstring m_type;
    std::wstring m_innerType;
    std::wstring m_name;
    std::wstring m_mainType;
    std::wstring m_subType;
    std::wstring m_floor;
    std::wstring m_specialty;
    std::wstring m_groupId;
    SZKFTGuid m_locationGuid;
    std::map<std::wstring, std::wstring> m_paramMap;
    std::set<SZKFTGuid> m_assGuidSet;
    ZKSmartPyramid::SZKTLVectorInfo m_vectorInfo;
    ZKSmartPyramid::SZKTLBorderInfo m_borderInfo;
    BimPropertyMap m_bimPropMap;
    std::vector<SZKFTGuid> m_bimProjGuidAry;
    std::wstring m_cimProperty;
    CZKIMTransf m_groupTransf;
    std::wstring m_code;
    std::wstring m_dir;
    std::wstring m_system;
    bool m_hasColor = false;
    ZKSmartZkg::SZKLGZkgClr m_color{0, 0, 0, 255};
    bool m_visible = true;
    bool m_displayFlag = true;
    bool m_selected = false;
    bool m_saveEnable = true;
    CZKIMTransf m_transf;
    bool m_hasPatchTransf = false;
    CZKIMTransf m_patchTransf;
    std::uint64_t m_markEpoch = 0;
    // The last pushTargets look-up: the manager's assembly epoch and the
    // assembly GUIDs it was made for. A copy looks up afresh.
    struct PushTargets
    {
        std::uint64_t assEpoch = 0;
        std::vector<SZKFTGuid> assGuids;
        std::vector<CZKDBAss*> asses;
    };
    PushTargets m_pushTargets;
    std::future<ZKSmartTool::Result<bool>> m_bimFetch;
    // The service answered that it has no BIM row for the component.
    bool m_bimNone = false;
};

}  // namespace ZKSmartDB

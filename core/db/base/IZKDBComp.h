#pragma once

// One element of a project's model: identity, classification, parameters and
// BIM properties, drawn by the scene objects whose GUIDs it keeps.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/tool/geometry/PyramidRecords.h"
#include "platform/format/SZKFTGuid.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "platform/zkg/SZKLGZkgAttr.h"

namespace ZKSmartDB {

class IZKDBProj;

// One BIM property of a component.
struct SZKDBBimProperty
{
    std::wstring name;
    std::wstring value;
    std::wstring unit;
    std::wstring group;
};

using BimPropertyMap = std::map<std::wstring, SZKDBBimProperty>;

// Setters report the change to the project manager unless said otherwise;
// visibility, display flag, selection and colour are shown, not stored.
class IZKDBComp
{
public:
    using SZKFTGuid = ZKSmartFormat::SZKFTGuid;
    using CZKIMTransf = ZKIM::GeometryPrimitiveResource::CZKIMTransf;
    using CZKIMBoundingBox = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
    using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;

    virtual SZKFTGuid GetGuid() = 0;
    // Not reported.
    virtual void SetIndex(int index) = 0;
    virtual int GetIndex() = 0;
    virtual void SetBimGuid(const SZKFTGuid& guid) = 0;
    virtual SZKFTGuid GetBimGuid() = 0;
    virtual void SetSubProjGuid(const SZKFTGuid& guid) = 0;
    virtual SZKFTGuid GetSubProjGuid() = 0;
    virtual void SetType(const std::wstring& type) = 0;
    virtual std::wstring GetType() = 0;
    virtual void SetInnerType(const std::wstring& type) = 0;
    virtual std::wstring GetInnerType() = 0;
    virtual void SetName(const std::wstring& name) = 0;
    virtual std::wstring GetName() = 0;
    virtual void SetMainType(const std::wstring& type) = 0;
    virtual std::wstring GetMainType() = 0;
    virtual void SetSubType(const std::wstring& type) = 0;
    virtual std::wstring GetSubType() = 0;
    virtual void SetFloor(const std::wstring& floor) = 0;
    virtual std::wstring GetFloor() = 0;
    virtual void SetSpecialty(const std::wstring& specialty) = 0;
    virtual std::wstring GetSpecialty() = 0;
    virtual void SetLocationGuid(const SZKFTGuid& guid) = 0;
    virtual SZKFTGuid GetLocationGuid() = 0;
    // The parameter "Param_DummyParent".
    virtual std::wstring GetDummyParent() = 0;
    virtual void SetDummyParent(const std::wstring& parent) = 0;
    virtual std::wstring GetGroupId() = 0;
    virtual void SetGroupId(const std::wstring& groupId) = 0;
    virtual void GetBimProjGuidAry(std::vector<SZKFTGuid>& guids) = 0;
    virtual void SetBimProjGuidAry(const std::vector<SZKFTGuid>& guids) = 0;
    // An empty key changes nothing.
    virtual void SetParam(const std::wstring& key, const std::wstring& value) = 0;
    virtual std::wstring GetParam(const std::wstring& key) = 0;
    // Reported only when the key was present.
    virtual void RemoveParam(const std::wstring& key) = 0;
    // Reported only when there were parameters.
    virtual void ClearParam() = 0;
    virtual IZKDBProj* GetProj() = 0;
    // Kept in the project's frame.
    virtual void SetVectorInfo(const ZKSmartPyramid::SZKTLVectorInfo& info) = 0;
    virtual bool GetVectorInfo(ZKSmartPyramid::SZKTLVectorInfo& info) = 0;
    // In the component's own frame.
    virtual void SetBorderInfo(const ZKSmartPyramid::SZKTLBorderInfo& border) = 0;
    // Moved by the world transform; false for fewer than 3 points or a negative height.
    virtual bool GetBorderInfo(ZKSmartPyramid::SZKTLBorderInfo& border) = 0;
    virtual bool GetLocalBorderInfo(ZKSmartPyramid::SZKTLBorderInfo& border) = 0;
    // False when the BIM-property row is neither in the local store nor on the server.
    virtual bool LoadBimProperty(BimPropertyMap& properties) = 0;
    // The live set; the scene objects that draw the component add to it.
    virtual std::set<SZKFTGuid>& GetAssGuidSet() = 0;
    virtual void ClearAssGuidSet() = 0;
    virtual void SetCimProperty(const std::wstring& jsonText) = 0;
    virtual std::wstring GetCimProperty() = 0;
    virtual void SetGroupTransf(const CZKIMTransf& transf) = 0;
    virtual CZKIMTransf GetGroupTransf() = 0;
    virtual void SetCode(const std::wstring& code) = 0;
    virtual std::wstring GetCode() = 0;
    virtual void SetDir(const std::wstring& dir) = 0;
    virtual std::wstring GetDir() = 0;
    virtual void SetSystem(const std::wstring& system) = 0;
    virtual std::wstring GetSystem() = 0;
    // Not reported; off, the component writes no rows.
    virtual void SetSaveEnable(bool enable) = 0;
    // Moves what draws the component so that it ends at the world transform.
    virtual void SetTransf(const CZKIMTransf& worldTransf) = 0;
    virtual CZKIMTransf GetTransf() = 0;
    // Extends the box by the border prism.
    virtual bool GetBox(CZKIMBoundingBox& box) = 0;
    // The middle of the border box in project coordinates.
    virtual bool GetCenterPt(CZKIMPosition& point) = 0;
    virtual bool IsVisible() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool GetDisplayFlag() = 0;
    virtual void SetDisplayFlag(bool flag) = 0;
    virtual bool IsSelected() = 0;
    virtual void SetSelected(bool selected) = 0;
    virtual void SetColor(const ZKSmartZkg::SZKLGZkgClr& color) = 0;
    virtual bool GetColor(ZKSmartZkg::SZKLGZkgClr& color) = 0;
    virtual void ClearColor() = 0;
    // False when no assembly could be queued.
    virtual bool RebuildAss() = 0;
    virtual ~IZKDBComp() = default;
};

}  // namespace ZKSmartDB

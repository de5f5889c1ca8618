#pragma once

#include <QColor>
#include <QSet>
#include <QString>
#include <QStringList>

#include "core/db/base/IZKDBComp.h"
#include "core/tool/geometry/PyramidRecords.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace QORA {
namespace UNIGINE {

using CZKIMBoundingBox = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using CZKIMTransf = ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using CZKIMVector = ZKIM::GeometryPrimitiveResource::CZKIMVector;

// One component of a loaded project as the plug-ins see it. GUIDs cross as
// text. Setters with a trailing notify flag change nothing and tell nobody when
// the value is unchanged. Display operations (pick flag, selection, colour,
// visibility) apply to the component and every component below it.
// The component manager owns the object: a pointer stays valid until the
// project's components are unloaded or reloaded or the component is deleted.
class IComp {
public:
    virtual QString GetProjectGuid() = 0;
    virtual QString GetGuid() = 0;
    virtual QString GetBimId() = 0;
    virtual void SetSubProjGuid(const QString& guid, bool notify) = 0;
    virtual QString GetSubProjGuid() = 0;
    // Appends; out is not cleared.
    virtual void GetBimProjectIds(QStringList& out) = 0;
    virtual void SetBimProjectIds(const QStringList& guids) = 0;
    virtual QString GetType() = 0;
    virtual void SetType(const QString& type, bool notify) = 0;
    virtual QString GetName() = 0;
    virtual void SetName(const QString& name, bool notify) = 0;
    virtual QString GetMainType() = 0;
    virtual QString GetSubType() = 0;
    virtual QString GetFloor() = 0;
    virtual void SetFloor(const QString& floor, bool notify) = 0;
    virtual QString GetSpecialty() = 0;
    virtual void SetSpecialty(const QString& specialty, bool notify) = 0;
    virtual QString GetLocationGuid() = 0;
    virtual void SetLocationGuid(const QString& guid, bool notify) = 0;
    virtual QString GetDummyParent() = 0;
    virtual void SetDummyParent(const QString& parent, bool notify) = 0;
    virtual QString GetGroupId() = 0;
    virtual void SetGroupId(const QString& groupId, bool notify) = 0;
    // Empty for a missing key.
    virtual QString GetParam(const QString& key) = 0;
    virtual void SetParam(const QString& key, const QString& value, bool notify) = 0;
    virtual void SetCimProperties(const QString& jsonText) = 0;
    virtual QString GetCimProperties() = 0;
    virtual void RemoveParam(const QString& key) = 0;
    virtual void ClearParams() = 0;
    virtual void SetCode(const QString& code) = 0;
    virtual QString GetCode() = 0;
    virtual void SetVectorInfo(const ZKSmartPyramid::SZKTLVectorInfo& info) = 0;
    virtual bool GetVectorInfo(ZKSmartPyramid::SZKTLVectorInfo& info) = 0;
    virtual void SetBorderInfo(const ZKSmartPyramid::SZKTLBorderInfo& border) = 0;
    // World coordinates.
    virtual bool GetBorderInfo(ZKSmartPyramid::SZKTLBorderInfo& border) = 0;
    // Without the group transform.
    virtual bool GetLocalBorderInfo(ZKSmartPyramid::SZKTLBorderInfo& border) = 0;
    virtual bool LoadBimProperty(ZKSmartDB::BimPropertyMap& properties) = 0;
    // Rebuilt on every call; valid until the next call on this component.
    virtual const QSet<QString>& GetAssGuids() = 0;
    virtual void ClearAssGuids() = 0;
    virtual void SetSaveEnable(bool enable) = 0;
    // The group transform for a group head, the own transform otherwise.
    virtual void SetTransf(const CZKIMTransf& transf, bool notify) = 0;
    virtual CZKIMTransf GetTransf() = 0;
    virtual bool GetCenterPt(CZKIMPosition& point) = 0;
    virtual bool GetBorderBox(CZKIMBoundingBox& box) = 0;
    virtual bool IsPickable() = 0;
    virtual void SetPickable(bool pickable) = 0;
    virtual bool IsSelected() = 0;
    virtual void SetSelected(bool selected) = 0;
    // Invalid without an override colour.
    virtual QColor GetColor() = 0;
    virtual void SetColor(const QColor& color) = 0;
    virtual void ClearColor() = 0;
    virtual bool IsVisible() = 0;
    virtual void SetInnerType(const QString& type) = 0;
    virtual QString GetInnerType() = 0;
    virtual bool RebuildAss() = 0;
    virtual bool IsModelProject() = 0;
    virtual bool IsDwgProject() = 0;
    virtual bool IsTileKind() = 0;
    virtual bool IsCoverComp() = 0;
    virtual bool IsGroupHead() = 0;
    // Appends the components of the group that have scene assemblies.
    virtual void CollectGroupDrawnGuids(QStringList& out) = 0;
    virtual bool IsSimplifyMode() = 0;
    virtual bool IsBimMode() = 0;
    virtual bool IsFolder() = 0;
    virtual void SetVisible(bool visible, bool notify) = 0;
    virtual ~IComp() = default;
};

}  // namespace UNIGINE
}  // namespace QORA

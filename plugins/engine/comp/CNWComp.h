/*
 * Declares the wrapper through which plug-in code reads and changes one database component. Values
 * are read from that component on request, so two wrappers over it show the same state. The
 * wrapper itself keeps two borrowed pointers, the GUID text taken at construction and a buffer for
 * GetAssGuids.
 */
#pragma once

#include <QSet>
#include <QStringList>

#include "plugins/engine/api/IComp.h"

namespace QORA {
namespace UNIGINE {

// A forward declaration is enough because only a pointer is held here; the source file includes
// the full type to call it.
class CNWCompMgr;

// An IComp over one database component: Qt types in place of wide strings and
// GUID records, kinds from the type texts, display operations over the
// children tree, and notifications through the manager's observers. Values live
// in the database component, which the model database owns and which must
// outlive this object.
class CNWComp : public IComp {
public:
    // Takes ownership of neither pointer. The manager, when given, must outlive the last call that
    // notifies or selects.
    CNWComp(ZKSmartDB::IZKDBComp* dbComp, CNWCompMgr* manager);

    ZKSmartDB::IZKDBComp* GetDbComp() const { return m_dbComp; }
    // The GUID text taken at construction, the key the registries file it under.
    const QString& GuidKey() const { return m_guidList.first(); }

    QString GetProjectGuid() override;
    // Read from the database component on each call, while GuidKey stays as it was at
    // construction.
    QString GetGuid() override;
    QString GetBimId() override;
    // With notify false the value is still written and just the observers are left out; the other
    // setters with this flag do the same.
    void SetSubProjGuid(const QString& guid, bool notify) override;
    QString GetSubProjGuid() override;
    void GetBimProjectIds(QStringList& out) override;
    void SetBimProjectIds(const QStringList& guids) override;
    QString GetType() override;
    void SetType(const QString& type, bool notify) override;
    QString GetName() override;
    void SetName(const QString& name, bool notify) override;
    QString GetMainType() override;
    QString GetSubType() override;
    QString GetFloor() override;
    void SetFloor(const QString& floor, bool notify) override;
    QString GetSpecialty() override;
    void SetSpecialty(const QString& specialty, bool notify) override;
    QString GetLocationGuid() override;
    void SetLocationGuid(const QString& guid, bool notify) override;
    QString GetDummyParent() override;
    void SetDummyParent(const QString& parent, bool notify) override;
    QString GetGroupId() override;
    void SetGroupId(const QString& groupId, bool notify) override;
    QString GetParam(const QString& key) override;
    void SetParam(const QString& key, const QString& value, bool notify) override;
    void SetCimProperties(const QString& jsonText) override;
    QString GetCimProperties() override;
    void RemoveParam(const QString& key) override;
    void ClearParams() override;
    void SetCode(const QString& code) override;
    QString GetCode() override;
    void SetVectorInfo(const ZKSmartPyramid::SZKTLVectorInfo& info) override;
    bool GetVectorInfo(ZKSmartPyramid::SZKTLVectorInfo& info) override;
    void SetBorderInfo(const ZKSmartPyramid::SZKTLBorderInfo& border) override;
    bool GetBorderInfo(ZKSmartPyramid::SZKTLBorderInfo& border) override;
    bool GetLocalBorderInfo(ZKSmartPyramid::SZKTLBorderInfo& border) override;
    bool LoadBimProperty(ZKSmartDB::BimPropertyMap& properties) override;
    const QSet<QString>& GetAssGuids() override;
    void ClearAssGuids() override;
    void SetSaveEnable(bool enable) override;
    void SetTransf(const CZKIMTransf& transf, bool notify) override;
    CZKIMTransf GetTransf() override;
    bool GetCenterPt(CZKIMPosition& point) override;
    bool GetBorderBox(CZKIMBoundingBox& box) override;
    bool IsPickable() override;
    void SetPickable(bool pickable) override;
    bool IsSelected() override;
    void SetSelected(bool selected) override;
    QColor GetColor() override;
    void SetColor(const QColor& color) override;
    void ClearColor() override;
    bool IsVisible() override;
    void SetInnerType(const QString& type) override;
    QString GetInnerType() override;
    bool RebuildAss() override;
    bool IsModelProject() override;
    bool IsDwgProject() override;
    bool IsTileKind() override;
    bool IsCoverComp() override;
    bool IsGroupHead() override;
    // Appends to out, so the caller clears the list when it wants this group alone.
    void CollectGroupDrawnGuids(QStringList& out) override;
    bool IsSimplifyMode() override;
    bool IsBimMode() override;
    bool IsFolder() override;
    void SetVisible(bool visible, bool notify) override;

private:
    QString ProjectType();
    // The body is in the source file, so the template can be instantiated only there.
    template <class F>
    void Notify(F&& deliver);

    // Used without a null check throughout, so it has to stay valid for the whole life of the
    // wrapper.
    ZKSmartDB::IZKDBComp* m_dbComp;
    // Borrowed and may be null; it is checked before each use.
    CNWCompMgr* m_manager;
    // Holds exactly one entry. It is a list because the observer calls take lists, and GuidKey
    // relies on it never being empty.
    QStringList m_guidList;
    // Backs the reference that GetAssGuids returns and is refilled by each call; it is no cache.
    QSet<QString> m_assGuids;
};

}  // namespace UNIGINE
}  // namespace QORA

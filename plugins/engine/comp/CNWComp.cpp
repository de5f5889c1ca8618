/*
 * Moves values between the Qt side and one database component, converting GUIDs and texts on the
 * way in and out. Setters with a notify flag, apart from SetVisible, share one path: read the
 * current value through the matching getter, leave when it is equal, write, then tell the
 * manager's observers. Because observers run after the write, they can read the new state back.
 * Pickable, selected, colour and visible are written to the component and its children through
 * WalkCompTree. Kind tests compare the texts of the type, the inner type or the project's type.
 */
#include "plugins/engine/comp/CNWComp.h"

#include <string>
#include <vector>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "plugins/engine/comp/CNWCompMgr.h"
#include "plugins/engine/comp/CompGuids.h"
#include "plugins/engine/comp/CompKinds.h"
#include "plugins/engine/comp/CompTree.h"

namespace QORA {
namespace UNIGINE {

namespace {

QString Text(const std::wstring& text)
{
    return WideText(text);
}

std::wstring Wide(const QString& text)
{
    return text.toStdWString();
}

}  // namespace

// dbComp must not be null, as its GUID is read here. The manager may be null; the object then has
// no observers to tell and nobody to note its selection.
CNWComp::CNWComp(ZKSmartDB::IZKDBComp* dbComp, CNWCompMgr* manager)
    : m_dbComp(dbComp), m_manager(manager), m_guidList{GuidText(dbComp->GetGuid())}
{
}

template <class F>
void CNWComp::Notify(F&& deliver)
{
    // The callables capture their caller's locals by reference, so delivery has to finish before
    // NotifyObservers returns.
    if (m_manager) m_manager->NotifyObservers(deliver);
}

QString CNWComp::GetProjectGuid()
{
    ZKSmartDB::IZKDBProj* project = m_dbComp->GetProj();
    return project ? GuidText(project->GetGuid()) : QString();
}

QString CNWComp::GetGuid() { return GuidText(m_dbComp->GetGuid()); }
QString CNWComp::GetBimId() { return GuidText(m_dbComp->GetBimGuid()); }

void CNWComp::SetSubProjGuid(const QString& guid, bool notify)
{
    // The comparison is by text: a GUID spelled otherwise than GuidText writes it counts as a
    // change, and observers get the caller's spelling.
    if (GetSubProjGuid() == guid) return;
    m_dbComp->SetSubProjGuid(GuidOf(guid));
    if (notify) Notify([&](ICompObserver* o) { o->OnSubProjGuidChanged(guid, m_guidList); });
}

QString CNWComp::GetSubProjGuid() { return GuidText(m_dbComp->GetSubProjGuid()); }

// Appends to out without clearing it, so a list used twice holds both results.
void CNWComp::GetBimProjectIds(QStringList& out)
{
    std::vector<ZKSmartFormat::SZKFTGuid> guids;
    m_dbComp->GetBimProjGuidAry(guids);
    for (const auto& guid : guids) out.append(GuidText(guid));
}

// Passes the whole list on in the given order, duplicates included. It writes even an equal list
// and tells no observer.
void CNWComp::SetBimProjectIds(const QStringList& guids)
{
    std::vector<ZKSmartFormat::SZKFTGuid> records;
    records.reserve(guids.size());
    for (const QString& guid : guids) records.push_back(GuidOf(guid));
    m_dbComp->SetBimProjGuidAry(records);
}

QString CNWComp::GetType() { return Text(m_dbComp->GetType()); }

void CNWComp::SetType(const QString& type, bool notify)
{
    if (GetType() == type) return;
    m_dbComp->SetType(Wide(type));
    if (notify) Notify([&](ICompObserver* o) { o->OnTypeChanged(type, m_guidList); });
}

QString CNWComp::GetName() { return Text(m_dbComp->GetName()); }

void CNWComp::SetName(const QString& name, bool notify)
{
    // Setting "A" over "A" ends here, so observers hear nothing; setting "B" is written first and
    // then announced.
    if (GetName() == name) return;
    m_dbComp->SetName(Wide(name));
    if (notify) Notify([&](ICompObserver* o) { o->OnNameChanged(name, m_guidList); });
}

QString CNWComp::GetMainType() { return Text(m_dbComp->GetMainType()); }
QString CNWComp::GetSubType() { return Text(m_dbComp->GetSubType()); }
QString CNWComp::GetFloor() { return Text(m_dbComp->GetFloor()); }

void CNWComp::SetFloor(const QString& floor, bool notify)
{
    if (GetFloor() == floor) return;
    m_dbComp->SetFloor(Wide(floor));
    if (notify) Notify([&](ICompObserver* o) { o->OnFloorChanged(floor, m_guidList); });
}

QString CNWComp::GetSpecialty() { return Text(m_dbComp->GetSpecialty()); }

void CNWComp::SetSpecialty(const QString& specialty, bool notify)
{
    if (GetSpecialty() == specialty) return;
    m_dbComp->SetSpecialty(Wide(specialty));
    if (notify) Notify([&](ICompObserver* o) { o->OnSpecialtyChanged(specialty, m_guidList); });
}

QString CNWComp::GetLocationGuid() { return GuidText(m_dbComp->GetLocationGuid()); }

void CNWComp::SetLocationGuid(const QString& guid, bool notify)
{
    if (GetLocationGuid() == guid) return;
    m_dbComp->SetLocationGuid(GuidOf(guid));
    if (notify) Notify([&](ICompObserver* o) { o->OnLocationGuidChanged(guid, m_guidList); });
}

QString CNWComp::GetDummyParent() { return Text(m_dbComp->GetDummyParent()); }

void CNWComp::SetDummyParent(const QString& parent, bool notify)
{
    if (GetDummyParent() == parent) return;
    m_dbComp->SetDummyParent(Wide(parent));
    if (notify) Notify([&](ICompObserver* o) { o->OnDummyParentChanged(parent, m_guidList); });
}

QString CNWComp::GetGroupId() { return Text(m_dbComp->GetGroupId()); }

void CNWComp::SetGroupId(const QString& groupId, bool notify)
{
    if (GetGroupId() == groupId) return;
    m_dbComp->SetGroupId(Wide(groupId));
    if (notify) Notify([&](ICompObserver* o) { o->OnGroupIdChanged(groupId, m_guidList); });
}

QString CNWComp::GetParam(const QString& key) { return Text(m_dbComp->GetParam(Wide(key))); }

void CNWComp::SetParam(const QString& key, const QString& value, bool notify)
{
    if (GetParam(key) == value) return;
    m_dbComp->SetParam(Wide(key), Wide(value));
    if (notify) Notify([&](ICompObserver* o) { o->OnParamChanged(key, value, m_guidList); });
}

void CNWComp::SetCimProperties(const QString& jsonText) { m_dbComp->SetCimProperty(Wide(jsonText)); }
QString CNWComp::GetCimProperties() { return Text(m_dbComp->GetCimProperty()); }
// Unlike SetParam, removing or clearing parameters gives observers no notification.
void CNWComp::RemoveParam(const QString& key) { m_dbComp->RemoveParam(Wide(key)); }
void CNWComp::ClearParams() { m_dbComp->ClearParam(); }
void CNWComp::SetCode(const QString& code) { m_dbComp->SetCode(Wide(code)); }
QString CNWComp::GetCode() { return Text(m_dbComp->GetCode()); }
void CNWComp::SetVectorInfo(const ZKSmartPyramid::SZKTLVectorInfo& info) { m_dbComp->SetVectorInfo(info); }
bool CNWComp::GetVectorInfo(ZKSmartPyramid::SZKTLVectorInfo& info) { return m_dbComp->GetVectorInfo(info); }
void CNWComp::SetBorderInfo(const ZKSmartPyramid::SZKTLBorderInfo& border) { m_dbComp->SetBorderInfo(border); }
bool CNWComp::GetBorderInfo(ZKSmartPyramid::SZKTLBorderInfo& border) { return m_dbComp->GetBorderInfo(border); }

bool CNWComp::GetLocalBorderInfo(ZKSmartPyramid::SZKTLBorderInfo& border)
{
    return m_dbComp->GetLocalBorderInfo(border);
}

bool CNWComp::LoadBimProperty(ZKSmartDB::BimPropertyMap& properties)
{
    return m_dbComp->LoadBimProperty(properties);
}

// The set is a member rebuilt on each call, so the returned reference changes with the next call.
// Copy it to keep a result.
const QSet<QString>& CNWComp::GetAssGuids()
{
    m_assGuids.clear();
    for (const auto& guid : m_dbComp->GetAssGuidSet()) m_assGuids.insert(GuidText(guid));
    return m_assGuids;
}

void CNWComp::ClearAssGuids() { m_dbComp->ClearAssGuidSet(); }
void CNWComp::SetSaveEnable(bool enable) { m_dbComp->SetSaveEnable(enable); }

void CNWComp::SetTransf(const CZKIMTransf& transf, bool notify)
{
    if (GetTransf() == transf) return;
    // This choice has to match the one in GetTransf; otherwise the test above would compare one
    // transform while the other is written.
    if (IsGroupHead())
        m_dbComp->SetGroupTransf(transf);
    else
        m_dbComp->SetTransf(transf);
    if (notify) Notify([&](ICompObserver* o) { o->OnTransfChanged(m_guidList, false); });
}

// A group head answers with the transform of its group, any other component with its own.
CZKIMTransf CNWComp::GetTransf()
{
    return IsGroupHead() ? m_dbComp->GetGroupTransf() : m_dbComp->GetTransf();
}

bool CNWComp::GetCenterPt(CZKIMPosition& point) { return m_dbComp->GetCenterPt(point); }
bool CNWComp::GetBorderBox(CZKIMBoundingBox& box) { return m_dbComp->GetBox(box); }
bool CNWComp::IsPickable() { return m_dbComp->GetDisplayFlag(); }

// Sets the flag on the whole subtree without telling observers, whereas IsPickable reads this
// component alone.
void CNWComp::SetPickable(bool pickable)
{
    WalkCompTree(m_dbComp, [pickable](ZKSmartDB::IZKDBComp* comp) { comp->SetDisplayFlag(pickable); });
}

bool CNWComp::IsSelected() { return m_dbComp->IsSelected(); }

void CNWComp::SetSelected(bool selected)
{
    WalkCompTree(m_dbComp, [selected](ZKSmartDB::IZKDBComp* comp) { comp->SetSelected(selected); });
    // The subtree's flags are set by now. The manager gets one note, for this component under its
    // construction-time key, and none per child.
    if (m_manager) m_manager->NoteCompSelected(this, GuidKey(), selected);
}

QColor CNWComp::GetColor()
{
    ZKSmartZkg::SZKLGZkgClr color;
    // No stored colour gives an invalid QColor, so callers can tell "none" from black with
    // isValid().
    if (!m_dbComp->GetColor(color)) return QColor();
    return QColor(color.r, color.g, color.b, color.a);
}

void CNWComp::SetColor(const QColor& color)
{
    // QColor's integer channels lie in 0 to 255, so the narrowing loses nothing. The conversion is
    // done once and shared by the whole walk.
    const ZKSmartZkg::SZKLGZkgClr bytes(std::uint8_t(color.red()), std::uint8_t(color.green()),
                                        std::uint8_t(color.blue()), std::uint8_t(color.alpha()));
    WalkCompTree(m_dbComp, [&bytes](ZKSmartDB::IZKDBComp* comp) { comp->SetColor(bytes); });
}

void CNWComp::ClearColor()
{
    WalkCompTree(m_dbComp, [](ZKSmartDB::IZKDBComp* comp) { comp->ClearColor(); });
}

bool CNWComp::IsVisible() { return m_dbComp->IsVisible(); }
void CNWComp::SetInnerType(const QString& type) { m_dbComp->SetInnerType(Wide(type)); }
QString CNWComp::GetInnerType() { return Text(m_dbComp->GetInnerType()); }
bool CNWComp::RebuildAss() { return m_dbComp->RebuildAss(); }

QString CNWComp::ProjectType()
{
    ZKSmartDB::IZKDBProj* project = m_dbComp->GetProj();
    return project ? Text(project->GetType()) : QString();
}

// False without a project. The match is exact and case-sensitive: "DWG" passes, "dwg" does not.
bool CNWComp::IsModelProject()
{
    ZKSmartDB::IZKDBProj* project = m_dbComp->GetProj();
    if (!project) return false;
    const std::wstring type = project->GetType();
    return type == L"MODEL" || type == L"3DTILES" || type == L"DWG";
}

// A DWG project passes IsModelProject too, so code that treats the two differently has to test for
// DWG first.
bool CNWComp::IsDwgProject() { return ProjectType() == QLatin1String("DWG"); }

// Either text is enough: a component whose inner type is kHole counts whatever its type is, and
// one of type kTile counts whatever its inner type is.
bool CNWComp::IsTileKind()
{
    const QString type = GetType();
    const QString inner = GetInnerType();
    return type == CompKinds::kTile || type == CompKinds::kQxsy || type == CompKinds::kI3s ||
           inner == CompKinds::kFlatten || inner == CompKinds::kWaterMesh || inner == CompKinds::kCover ||
           inner == CompKinds::kHole;
}

bool CNWComp::IsCoverComp() { return GetInnerType() == CompKinds::kCover; }

bool CNWComp::IsGroupHead()
{
    // Compares GUID records instead of texts, so the spelling of the stored group id does not
    // matter as long as GuidOf reads it as the same GUID.
    return GuidOf(GetGroupId()) == m_dbComp->GetGuid();
}

// Starts at the group's head, so any member of a group gives the same list. A component without a
// group id starts at itself.
void CNWComp::CollectGroupDrawnGuids(QStringList& out)
{
    ZKSmartDB::IZKDBComp* head = m_dbComp;
    const QString groupId = GetGroupId();
    if (!groupId.isEmpty()) {
        ZKSmartDB::IZKDBProj* project = m_dbComp->GetProj();
        ZKSmartDB::IZKDBProjMgr* mgr = project ? project->GetProjMgr() : nullptr;
        // When the project or its manager is missing, head becomes null; there is no falling back
        // to this component's own tree.
        head = mgr ? mgr->GetComp(GuidOf(groupId)) : nullptr;
    }
    WalkCompTree(head, [&out](ZKSmartDB::IZKDBComp* comp) {
        // Components without assemblies are left out, but their children are still visited, since
        // the callback returns nothing that could stop the walk.
        if (!comp->GetAssGuidSet().empty()) out.append(GuidText(comp->GetGuid()));
    });
}

bool CNWComp::IsSimplifyMode() { return GetInnerType() == CompKinds::kSimplifyMode; }
bool CNWComp::IsBimMode() { return GetInnerType() == CompKinds::kBimMode; }
bool CNWComp::IsFolder() { return GetInnerType() == CompKinds::kFolder; }

// Sends one notification for the whole tree, listing just the components that changed. Hiding a
// tree of three with one hidden already reports two GUIDs.
void CNWComp::SetVisible(bool visible, bool notify)
{
    QStringList changed;
    WalkCompTree(m_dbComp, [&](ZKSmartDB::IZKDBComp* comp) {
        // Leaves this component out of the list; its children are still compared, as they may
        // differ from it.
        if (comp->IsVisible() == visible) return;
        changed.append(GuidText(comp->GetGuid()));
        comp->SetVisible(visible);
    });
    if (notify && !changed.isEmpty()) Notify([&](ICompObserver* o) { o->OnVisibleChanged(visible, changed); });
}

}  // namespace UNIGINE
}  // namespace QORA

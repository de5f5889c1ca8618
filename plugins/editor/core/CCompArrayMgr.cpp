/*
 * Runs the mode in which one selected component is repeated in a row. Starting it makes a first
 * copy to be moved by hand, and the offset of that copy from the source then sets the spacing of
 * the others. The source guid and the list of copies are kept between the calls. Cancel, create
 * and finish leave through leaveArrayMode, which resets the view's modes, selects the source again
 * and forgets both. The helpers that set a mode look their target up at each use and skip the step
 * when it is missing.
 */
#include "plugins/editor/core/CCompArrayMgr.h"

#include <memory>
#include <set>
#include <string>

#include "plugins/biz/EngineLookup.h"
#include "plugins/biz/IBizSceneMgr.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/biz/ISceneManipulatorMgr.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/biz/SceneLookup.h"
#include "plugins/editor/comptree/CCompMgr.h"
#include "plugins/editor/comptree/TreeSelection.h"
#include "plugins/editor/core/CEditFrame.h"
#include "plugins/editor/core/CEditorContextMgr.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/editor/core/TopDownView.h"
#include "plugins/editor/core/web/WebLookups.h"
#include "plugins/engine/api/ICompMgr.h"

namespace Terrix {

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

constexpr int kMaxCount = 100;
// The floating view's place modes.
constexpr int kNormalPlace = 0;
constexpr int kCompArrayPlace = 100;
// Manipulator axes: x and y only, all three.
constexpr int kHorizontalAxes = 3;
constexpr int kAllAxes = 7;
// Scene selector modes.
constexpr int kMouseSelection = 1;
constexpr int kNoSelection = 2;

CEditFrame* EditFrame() {
    CEditorContextMgr* context = FindEditorContext();
    return context ? context->frame() : nullptr;
}

QObject* ContextObject(const char* name) {
    CEditorContextMgr* context = FindEditorContext();
    return context ? context->contextObject(QString::fromLatin1(name)) : nullptr;
}

// A property that is not set reads as 0, the normal mode, so resetting such a view writes nothing
// to it.
void SetPlaceMode(int mode) {
    QObject* floatView = ContextObject("floatViewController");
    if (floatView && floatView->property("placeMode").toInt() != mode)
        floatView->setProperty("placeMode", mode);
}

void SetAxisMask(int mask) {
    BIZHUB::IBizSceneMgr* scene = BIZHUB::FindBizSceneMgr();
    if (const std::shared_ptr<BIZHUB::ISceneManipulatorMgr> manipulators =
            scene ? scene->GetManipulatorMgr(true) : nullptr)
        manipulators->SetAxisMask(mask);
}

void SetSelectMode(int mode) {
    if (const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector())
        selector->SetSelectMode(mode);
}

void Select(const QStringList& guids) {
    std::set<std::wstring> ids;
    for (const QString& guid : guids) ids.insert(guid.toStdWString());
    if (const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector())
        selector->SelectComps(ids);
}

// The copies made, without the empty entries of copies that failed.
QStringList CopiesOf(const QString& source, int count) {
    CCompMgr* editorComps = GetEditorCompMgr();
    QStringList copies = editorComps ? editorComps->copyComps(source, count) : QStringList();
    copies.removeAll(QString());
    return copies;
}

// Measured over the whole subtree, so a group is placed by the box around its contents and not by
// its own origin.
CZKIMVector SubtreeCentre(QORA::UNIGINE::ICompMgr& comps, const QString& guid) {
    CZKIMBoundingBox box;
    comps.GetSubtreeBox(guid, box);
    return box.MiddlePt().AsVector();
}

}  // namespace

QString CCompArrayMgr::GetName() const {
    return QString::fromLatin1(kCompArrayMgrName);
}

bool CCompArrayMgr::startCompArray() {
    QString source;
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    // A selection can still name a component deleted since; there is nothing to copy then.
    if (!GetSelectedSingleComp(source) || source.isEmpty() || !comps || !comps->GetComp(source)) return false;
    // Stored before anything else, because the copy is made from it and leaveArrayMode selects it
    // at the end.
    m_sourceGuid = source;
    enterArrayMode();
    // The list stays empty when the copy fails. The mode still starts, and placeFurtherCopies then
    // adds nothing.
    m_copies = CopiesOf(m_sourceGuid, 1);
    SetSelectMode(kNoSelection);
    // The copy is selected and not the source, since its distance from the unmoved source becomes
    // the step of the row.
    Select(m_copies);
    SetPlaceMode(kCompArrayPlace);
    return true;
}

void CCompArrayMgr::enterArrayMode() {
    SetTopDownView(EditFrame());
    if (QObject* cards = ContextObject("infoCardContller")) QMetaObject::invokeMethod(cards, "showProjCard");
    SetAxisMask(kHorizontalAxes);
    SetSelectMode(kNoSelection);
    if (CEditorContextMgr* context = FindEditorContext())
        context->setMouseMode(CEditorContextMgr::MouseOperationMode::MoveMode);
    setCompArray(true);
}

void CCompArrayMgr::cancleCompArray() {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    if (!comps) return;
    // Has to come before leaveArrayMode, which empties the list of copies.
    comps->DeleteComps(m_copies, true);
    leaveArrayMode();
}

void CCompArrayMgr::createCompArray(int nCount) {
    if (nCount >= 1 && nCount <= kMaxCount) {
        // The first copy already exists, so a row of 5 needs 4 more and a count of 1 adds none.
        placeFurtherCopies(nCount - 1);
        // Runs after the placing, when m_copies holds the whole row with the first copy in front.
        if (CCompMgr* editorComps = GetEditorCompMgr()) editorComps->insertCompsAfter(m_sourceGuid, m_copies);
        BIZHUB::IProjectProxyMgr* proxy = BIZHUB::FindProjectProxy();
        const BIZHUB::ProjectModel project = proxy ? proxy->GetCurProject() : BIZHUB::ProjectModel();
        if (QORA::UNIGINE::ICompMgr* comps = FindCompMgr(); comps && project)
            comps->LoadProjectComps(project->GetGuid());
    }
    leaveArrayMode();
}

// Takes the step from where the first copy stands now, so it must run while both the source and
// that copy are still in the scene.
void CCompArrayMgr::placeFurtherCopies(int extra) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    if (extra <= 0 || !comps || m_copies.isEmpty()) return;
    const CZKIMVector step = SubtreeCentre(*comps, m_copies.first()) - SubtreeCentre(*comps, m_sourceGuid);
    const QStringList made = CopiesOf(m_sourceGuid, extra);
    // The first copy stands at one step, so the next one starts at two. With a step of 5 along x
    // and three extra copies, the shifts are 10, 15 and 20.
    int multiple = 2;
    for (const QString& guid : made) {
        // A copy that cannot be found does not raise the multiple, so the next one takes its place
        // and the row has no gap.
        if (!comps->GetComp(guid)) continue;
        QStringList moved;
        comps->GetSubtreeGuids(guid, moved);
        // The copy itself must move with its subtree, and be listed once, whether or not the
        // subtree list already names it.
        if (!moved.contains(guid)) moved.append(guid);
        comps->TransformComps(
            moved, ZKIM::GeometryPrimitiveResource::translate_transf(step * double(multiple)), false, false);
        ++multiple;
    }
    m_copies.append(made);
}

void CCompArrayMgr::finishCompArray() {
    leaveArrayMode();
}

// The source is selected before its guid is cleared, and the callers must have finished with
// m_copies by then.
void CCompArrayMgr::leaveArrayMode() {
    SetPlaceMode(kNormalPlace);
    SetAxisMask(kAllAxes);
    SetSelectMode(kMouseSelection);
    Select({m_sourceGuid});
    setCompArray(false);
    m_sourceGuid.clear();
    m_copies.clear();
}

void CCompArrayMgr::setCompArray(bool on) {
    if (on == m_isCompArray) return;
    m_isCompArray = on;
    emit isCompArrayChanged();
}

}  // namespace Terrix

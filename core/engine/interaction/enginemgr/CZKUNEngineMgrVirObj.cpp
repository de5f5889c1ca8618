/*
 * Creates, finds, picks and deletes the virtual objects, and passes tracker requests on to the
 * player controller. The set m_virObjs owns each object that CreateVirObj returns: callers hold
 * plain pointers and give them back through the delete methods. Deleting and listing by type both
 * go through the set. The set is ordered by pointer value, so neither lists nor picks follow the
 * order of creation.
 */
#include "core/engine/interaction/enginemgr/CZKUNEngineMgr.h"
#include "core/engine/interaction/billboard/CZKUNBillboard.h"
#include "core/engine/interaction/manipulator/CZKUNEdtRotator.h"
#include "core/engine/interaction/manipulator/CZKUNEdtScaler.h"
#include "core/engine/interaction/manipulator/CZKUNEdtTranslator.h"
#include "core/engine/interaction/virtual/CZKUNVirAniamtion.h"
#include "core/engine/interaction/virtual/CZKUNVirPrimitive.h"
#include "core/engine/interaction/virtual/CZKUNVirTail.h"
#include "core/engine/interaction/virtual/CZKUNVirVisulizer.h"
#include "core/engine/wrap/intersect/WorldIntersect.h"
#include "core/engine/wrap/util/NodeUtils.h"

namespace ZKSmartUnigine {

namespace {

constexpr const char* kVirObjRoot = "zk_un_virobj_root";

}  // namespace

IZKUNVirObj* CZKUNEngineMgr::CreateVirObj(int type) {
    // The object is held here until it is complete, so an early return destroys it and nothing
    // half made enters the set.
    std::unique_ptr<IZKUNVirObj> object;
    switch (type) {
        case IZKUNVirObj::MoveGizmo: object = std::make_unique<CZKUNEdtTranslator>(); break;
        case IZKUNVirObj::RotateGizmo: object = std::make_unique<CZKUNEdtRotator>(); break;
        case IZKUNVirObj::ScaleGizmo: object = std::make_unique<CZKUNEdtScaler>(); break;
        case IZKUNVirObj::Billboard: {
            // The root layer is fetched with the first billboard and then shared by the later
            // ones.
            if (!m_virObjRoot.IsValid()) m_virObjRoot = CZKUNGraph(GetObjMgrLayer(kVirObjRoot));
            auto billboard = std::make_unique<CZKUNBillboard>();
            if (!billboard->Init(m_virObjRoot)) return nullptr;
            object = std::move(billboard);
            break;
        }
        case IZKUNVirObj::DynamicPrimitive: object = std::make_unique<CZKUNVirPrimitive>(); break;
        case IZKUNVirObj::ParticleTail: object = std::make_unique<CZKUNVirTail>(); break;
        case IZKUNVirObj::Visualizer: object = std::make_unique<CZKUNVirVisulizer>(); break;
        case IZKUNVirObj::Animation: object = std::make_unique<CZKUNVirAniamtion>(); break;
        default: return nullptr;
    }
    // From here the set owns the object, and the returned pointer stays valid until one of the
    // delete methods removes it.
    IZKUNVirObj* created = object.release();
    m_virObjs.insert(created);
    return created;
}

// Only objects of the set are deleted, so a stale or foreign pointer is never freed.
void CZKUNEngineMgr::DeleteVirObj(IZKUNVirObj* object) {
    const auto found = m_virObjs.find(object);
    if (found == m_virObjs.end()) return;
    // The entry goes before the object does, so the set never holds a pointer to an object under
    // destruction.
    m_virObjs.erase(found);
    delete object;
}

void CZKUNEngineMgr::DeleteVirObjsOfType(int type) {
    // GetVirObjsOfType returns a separate vector, so erasing from the set inside DeleteVirObj does
    // not upset this loop.
    for (IZKUNVirObj* object : GetVirObjsOfType(type)) DeleteVirObj(object);
}

void CZKUNEngineMgr::DeleteAllVirObjs() {
    std::set<IZKUNVirObj*> objects;
    // The member is emptied first, so a DeleteVirObj call made while an object is being destroyed
    // finds nothing and cannot delete it twice.
    objects.swap(m_virObjs);
    for (IZKUNVirObj* object : objects) delete object;
}

std::vector<IZKUNVirObj*> CZKUNEngineMgr::GetVirObjsOfType(int type) {
    std::vector<IZKUNVirObj*> objects;
    for (IZKUNVirObj* object : m_virObjs)
        if (object->GetVirObjType() == type) objects.push_back(object);
    return objects;
}

IZKUNVirObj* CZKUNEngineMgr::PickVirObj(int x, int y) {
    // Without virtual objects none can be hit: the world is not intersected.
    if (m_virObjs.empty() || !IntersectWorldByScreen(nullptr, kVirObjIntersectionMask, x, y)) return nullptr;
    // The first object in set order whose own test passes wins. Where several overlap on the
    // screen, that need not be the nearest one.
    for (IZKUNVirObj* object : m_virObjs)
        if (object->HitTest(x, y)) return object;
    return nullptr;
}

IZKUNTracker* CZKUNEngineMgr::CreateTracker() {
    return m_controller ? m_controller->CreateTracker() : nullptr;
}

// The pointer is not looked at: the controller is asked to delete the tracker it holds.
void CZKUNEngineMgr::DeleteTracker(IZKUNTracker*) {
    if (m_controller) m_controller->DeleteTracker();
}

}  // namespace ZKSmartUnigine

/*
 * Wraps one engine virtual object, which the constructor creates and the destructor deletes. The
 * getters and the destructor reach it through held(), which asks the engine manager again each
 * time, because a world load can delete the object while this wrapper lives on. The context is
 * kept as a plain pointer and must outlive the wrapper.
 */
#include "core/db/model/CZKDBModVirObj.h"

#include "core/db/base/ModTypeKeys.h"
#include "core/db/model/detail/HeldVirObj.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/interaction/billboard/IZKUNBillboard.h"
#include "core/engine/interaction/manipulator/IZKUNEditorManipulator.h"
#include "core/engine/interaction/virtual/IZKUNVirPrimitive.h"
#include "core/engine/interaction/virtual/IZKUNVirTail.h"
#include "core/engine/interaction/virtual/IZKUNVirVisulizer.h"

namespace ZKSmartDB {

using ZKSmartUnigine::IZKUNVirObj;

// The GUID is copied into m_owner, and that copy is also written to the virtual object, so later
// lookups compare the same value. Without a context or manager m_virObj stays null, and the
// wrapper still knows the requested kind.
CZKDBModVirObj::CZKDBModVirObj(ZKSmartUnigine::IZKUNContext* context, IZKUNVirObj::EZKUNVirObjType kind)
    : m_virContext(context), m_kind(kind), m_owner(GetGuid())
{
    ZKSmartUnigine::IZKUNEngineMgr* mgr = context ? context->GetEngineMgr() : nullptr;
    m_virObj = mgr ? mgr->CreateVirObj(kind) : nullptr;
    if (m_virObj)
        m_virObj->ownerGuid = m_owner;
}

CZKDBModVirObj::~CZKDBModVirObj()
{
    // A held object implies that both the context and its manager exist, so neither is tested
    // again before the deletion.
    if (IZKUNVirObj* object = held())
        m_virContext->GetEngineMgr()->DeleteVirObj(object);
}

std::wstring CZKDBModVirObj::GetType() const
{
    return ModType::kVirObj;
}

pplx::task<std::wstring> CZKDBModVirObj::GetShowInfo(std::shared_ptr<SZKDBShowInfo> /*info*/)
{
    return pplx::task_from_result(std::wstring());
}

IZKUNVirObj::EZKUNVirObjType CZKDBModVirObj::GetVirObjType() const
{
    const IZKUNVirObj* object = held();
    return object ? object->GetVirObjType() : m_kind;
}

ZKSmartUnigine::IZKUNBillboard* CZKDBModVirObj::GetBillboard() const
{
    // Null has two meanings here: no object is held, or the held one is of another kind. A wrapper
    // made for a tail, for example, answers null. The four getters below work the same way.
    return dynamic_cast<ZKSmartUnigine::IZKUNBillboard*>(held());
}

ZKSmartUnigine::IZKUNEditorManipulator* CZKDBModVirObj::GetEditorManipulator() const
{
    return dynamic_cast<ZKSmartUnigine::IZKUNEditorManipulator*>(held());
}

ZKSmartUnigine::IZKUNVirPrimitive* CZKDBModVirObj::GetVirPrimitive() const
{
    return dynamic_cast<ZKSmartUnigine::IZKUNVirPrimitive*>(held());
}

ZKSmartUnigine::IZKUNVirTail* CZKDBModVirObj::GetVirTail() const
{
    return dynamic_cast<ZKSmartUnigine::IZKUNVirTail*>(held());
}

ZKSmartUnigine::IZKUNVirVisulizer* CZKDBModVirObj::GetVirVisulizer() const
{
    return dynamic_cast<ZKSmartUnigine::IZKUNVirVisulizer*>(held());
}

IZKUNVirObj* CZKDBModVirObj::held() const
{
    // The context is not touched when nothing was ever created. Kind and owner go along with the
    // pointer, since the address alone does not prove that the object is still ours.
    ZKSmartUnigine::IZKUNEngineMgr* mgr = m_virObj && m_virContext ? m_virContext->GetEngineMgr() : nullptr;
    return detail::HeldVirObj(mgr, m_virObj, m_kind, m_owner);
}

}  // namespace ZKSmartDB

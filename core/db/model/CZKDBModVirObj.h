#pragma once

// Gives an engine virtual object (gizmo, billboard, primitive, tail,
// visualizer, animation) a scene-object identity: the virtual object's owner
// GUID is this object's GUID. The engine draws it; the show data stays empty.
#include <memory>
#include <string>

#include "core/db/model/CZKDBMod.h"
#include "core/engine/interaction/virobj/IZKUNVirObj.h"

namespace ZKSmartUnigine {
class IZKUNBillboard;
class IZKUNEditorManipulator;
class IZKUNVirPrimitive;
class IZKUNVirTail;
class IZKUNVirVisulizer;
}  // namespace ZKSmartUnigine

namespace ZKSmartDB {

// Made and destroyed on the engine thread. The engine manager deletes every
// virtual object at a world load; the wrapper then holds none any more, so
// every getter answers null and the destructor deletes nothing.
class CZKDBModVirObj : public CZKDBMod
{
public:
    CZKDBModVirObj(ZKSmartUnigine::IZKUNContext* context, ZKSmartUnigine::IZKUNVirObj::EZKUNVirObjType kind);
    ~CZKDBModVirObj() override;

    std::wstring GetType() const override;
    pplx::task<std::wstring> GetShowInfo(std::shared_ptr<SZKDBShowInfo> info) override;

    // The held object's kind; the kind asked for when none is held.
    ZKSmartUnigine::IZKUNVirObj::EZKUNVirObjType GetVirObjType() const;
    ZKSmartUnigine::IZKUNBillboard* GetBillboard() const;
    ZKSmartUnigine::IZKUNEditorManipulator* GetEditorManipulator() const;
    ZKSmartUnigine::IZKUNVirPrimitive* GetVirPrimitive() const;
    ZKSmartUnigine::IZKUNVirTail* GetVirTail() const;
    ZKSmartUnigine::IZKUNVirVisulizer* GetVirVisulizer() const;

private:
    // The virtual object while the engine manager still holds it under our owner GUID.
    ZKSmartUnigine::IZKUNVirObj* held() const;

    ZKSmartUnigine::IZKUNContext* m_virContext;
    ZKSmartUnigine::IZKUNVirObj::EZKUNVirObjType m_kind;
    ZKSmartUnigine::IZKUNVirObj* m_virObj = nullptr;
    ZKSmartFormat::SZKFTGuid m_owner;
};

}  // namespace ZKSmartDB

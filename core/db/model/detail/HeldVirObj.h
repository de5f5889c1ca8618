#pragma once

#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/interaction/virobj/IZKUNVirObj.h"

namespace ZKSmartDB::detail {

// The object while the engine manager still holds it under the owner GUID;
// null once it was deleted (every world load deletes them all). Addresses are
// compared first, so a deleted object is never touched.
inline ZKSmartUnigine::IZKUNVirObj* HeldVirObj(ZKSmartUnigine::IZKUNEngineMgr* mgr,
                                               ZKSmartUnigine::IZKUNVirObj* object,
                                               ZKSmartUnigine::IZKUNVirObj::EZKUNVirObjType kind,
                                               const ZKSmartFormat::SZKFTGuid& owner)
{
    if (!mgr || !object)
        return nullptr;
    for (ZKSmartUnigine::IZKUNVirObj* held : mgr->GetVirObjsOfType(kind))
        if (held == object && held->ownerGuid == owner)
            return held;
    return nullptr;
}

}  // namespace ZKSmartDB::detail

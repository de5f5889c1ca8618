#pragma once

// Shared engine materials: one material GUID per distinct description, made
// once from the base material of its kind.
#include "core/tool/geometry/SZKTLMat.h"
#include "platform/format/SZKFTGuid.h"

namespace ZKSmartUnigine {
class IZKUNContext;
}

namespace ZKSmartDB {

class CZKDBAss;

// Both operations may be called from any thread.
class IZKDBDrawMgr
{
public:
    virtual ZKSmartFormat::SZKFTGuid GetMatGuid(const ZKSmartPyramid::SZKTLMat& description) = 0;
    // Makes the engine material of the GUID once; true when it exists afterwards.
    virtual bool LoadMat(const ZKSmartFormat::SZKFTGuid& material, CZKDBAss* ass) = 0;
    virtual ZKSmartUnigine::IZKUNContext* GetContext() = 0;
    virtual ~IZKDBDrawMgr() = default;
};

}  // namespace ZKSmartDB

#pragma once

#include <cstdint>
#include <string>

#include "platform/zkg/CZKLGBlockReader.h"
#include "platform/zkg/SZKLGZkgComp.h"

// Visitor of CZKTLGeoTool::IterZkg. Every operation has a default, so a visitor
// overrides only what it needs. Records passed in are the walk's own and valid
// only during the call; the reader may be used until OnEnd.
class IZKTLZkgWalk
{
public:
    virtual void OnBegin(const ZKSmartZkg::SZKLGZkgBlockHeadInfo& /*head*/, ZKSmartZkg::CZKLGBlockReader* /*reader*/,
                         std::uint32_t /*compTotal*/)
    {
    }
    // False skips the floor.
    virtual bool OnFloor(const std::wstring& /*floorName*/) { return true; }
    // False skips the component; true with `stop` set ends the walk before it.
    virtual bool OnComp(const ZKSmartZkg::SZKLGZkgComp& /*comp*/, std::uint32_t /*index*/, bool& /*stop*/)
    {
        return true;
    }
    // Called before the geometry is loaded; false skips it.
    virtual bool OnGeo(const ZKSmartZkg::SZKLGZkgComp& /*comp*/, const ZKSmartZkg::SZKLGZkgCompGeo& /*compGeo*/)
    {
        return true;
    }
    // True hands sub-geometries over one by one with their attributes overlaid.
    virtual bool IsSplitSubGeo() { return true; }
    virtual void OnDealGeo(const ZKSmartZkg::SZKLGZkgCompGeo& /*compGeo*/, const ZKSmartZkg::SZKLGZkgAttr& /*attr*/,
                           const ZKSmartZkg::SZKLGZkgGeo& /*geo*/, ZKSmartZkg::CZKLGBlockReader* /*reader*/)
    {
    }
    virtual void OnGeoEnd(const ZKSmartZkg::SZKLGZkgComp& /*comp*/, const ZKSmartZkg::SZKLGZkgCompGeo& /*compGeo*/) {}
    virtual void OnCompEnd(const ZKSmartZkg::SZKLGZkgComp& /*comp*/) {}
    virtual void OnFloorEnd(const std::wstring& /*floorName*/) {}
    virtual void OnEnd() {}
    virtual ~IZKTLZkgWalk() = default;
};

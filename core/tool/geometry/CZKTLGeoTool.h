#pragma once

#include <cstdint>
#include <string>

#include "core/tool/geometry/IZKTLZkgWalk.h"
#include "core/tool/geometry/SZKTLMat.h"
#include "platform/zkg/CZKLGBlockReader.h"
#include "platform/zkg/SZKLGZkgComp.h"

// Geometry algorithms over native model records and scene batches; static functions only.
class CZKTLGeoTool
{
public:
    CZKTLGeoTool() = delete;

    // Overlays the values of `source` that differ from the material defaults.
    static void MergeMat(ZKSmartPyramid::SZKTLMat& target, const ZKSmartPyramid::SZKTLMat& source);

    // Overlays the flagged fields of `source` on `target` (not auxFloat, auxCode,
    // auxLevel or transf); properties are merged key by key.
    static void MergeZkgAttr(ZKSmartZkg::SZKLGZkgAttr& target, const ZKSmartZkg::SZKLGZkgAttr& source);

    // Walks a native model file floor by floor, component by component and
    // geometry by geometry; a file that cannot be opened or read gives no callback.
    static void IterZkg(const std::wstring& path, IZKTLZkgWalk* walk);
    // Hands a geometry with content to OnDealGeo, then its sub-geometries,
    // each with its attribute overlaid, depth first.
    static void DealOneGeo(const ZKSmartZkg::SZKLGZkgCompGeo& compGeo, const ZKSmartZkg::SZKLGZkgAttr& attr,
                           const ZKSmartZkg::SZKLGZkgGeo& geo, ZKSmartZkg::CZKLGBlockReader* reader,
                           IZKTLZkgWalk* walk);
};

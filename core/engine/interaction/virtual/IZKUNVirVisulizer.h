/*
 * Lets callers place debug drawings without touching the engine visualizer. An added entry shows
 * from the next Update on, and its index is of use only for texts, which the two setters can move
 * or reword.
 */
#pragma once

#include <string>

#include "core/engine/interaction/virobj/IZKUNVirObj.h"
#include "platform/format/SZKFTGuid.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMPolyline.h"
#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "platform/zkg/SZKLGZkgAttr.h"

namespace ZKSmartUnigine {

// Debug drawings redrawn every frame. Each add returns the entry's index in
// its own list; Clear empties every list.
class IZKUNVirVisulizer : public IZKUNVirObj {
public:
    // Normalised screen coordinates.
    virtual int AddScreenRect(float left, float top, float right, float bottom,
                              const ZKSmartZkg::SZKLGZkgClr& colour) = 0;
    // The polyline's own closed flag decides whether its ends are joined.
    virtual int AddPolyline(const ZKIM::GeometryPrimitiveResource::CZKIMPolyline& polyline,
                            const ZKSmartZkg::SZKLGZkgClr& colour) = 0;
    virtual int AddSphere(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& centre, float radius,
                          const ZKSmartZkg::SZKLGZkgClr& colour) = 0;
    // The box is given in its own space; the transform places it in the world.
    virtual int AddBox(const ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box,
                       const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transform,
                       const ZKSmartZkg::SZKLGZkgClr& colour) = 0;
    // The GUID's text form is matched against the names of engine nodes.
    virtual int AddObjectBox(const ZKSmartFormat::SZKFTGuid& guid, const ZKSmartZkg::SZKLGZkgClr& colour) = 0;
    virtual int AddText(const std::wstring& text, const ZKIM::GeometryPrimitiveResource::CZKIMPosition& position,
                        const ZKSmartZkg::SZKLGZkgClr& colour) = 0;
    // Indices outside the texts are ignored.
    virtual void SetTextPosition(int index, const ZKIM::GeometryPrimitiveResource::CZKIMPosition& position) = 0;
    virtual void SetText(int index, const std::wstring& text) = 0;
    // Numbering starts again at 0, so a text index kept from before may then name a different
    // text.
    virtual void Clear() = 0;
};

}  // namespace ZKSmartUnigine

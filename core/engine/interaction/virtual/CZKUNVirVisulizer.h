/*
 * Stores debug shapes as plain records, one list per kind, for Update to walk. Each add method
 * builds a record and hands it to Append, which gives back its position. Positions stay valid
 * because entries are only appended until Clear drops them all at once. They count within one
 * kind, so the first sphere and the first text are both 0.
 */
#pragma once

#include <vector>

#include "core/engine/interaction/virtual/IZKUNVirVisulizer.h"

namespace ZKSmartUnigine {

// Draws its six lists through the engine visualizer on every Update.
class CZKUNVirVisulizer : public IZKUNVirVisulizer {
public:
    EZKUNVirObjType GetVirObjType() const override { return Visualizer; }
    void Update() override;

    int AddScreenRect(float left, float top, float right, float bottom,
                      const ZKSmartZkg::SZKLGZkgClr& colour) override;
    int AddPolyline(const ZKIM::GeometryPrimitiveResource::CZKIMPolyline& polyline,
                    const ZKSmartZkg::SZKLGZkgClr& colour) override;
    int AddSphere(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& centre, float radius,
                  const ZKSmartZkg::SZKLGZkgClr& colour) override;
    int AddBox(const ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box,
               const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transform,
               const ZKSmartZkg::SZKLGZkgClr& colour) override;
    // The engine object named by the GUID text is drawn as its box; none, nothing.
    int AddObjectBox(const ZKSmartFormat::SZKFTGuid& guid, const ZKSmartZkg::SZKLGZkgClr& colour) override;
    int AddText(const std::wstring& text, const ZKIM::GeometryPrimitiveResource::CZKIMPosition& position,
                const ZKSmartZkg::SZKLGZkgClr& colour) override;
    void SetTextPosition(int index, const ZKIM::GeometryPrimitiveResource::CZKIMPosition& position) override;
    void SetText(int index, const std::wstring& text) override;
    void Clear() override;

private:
    struct ScreenRect {
        float left, top, right, bottom;
        ZKSmartZkg::SZKLGZkgClr colour;
    };
    struct Polyline {
        ZKIM::GeometryPrimitiveResource::CZKIMPolyline polyline;
        ZKSmartZkg::SZKLGZkgClr colour;
    };
    struct Sphere {
        ZKIM::GeometryPrimitiveResource::CZKIMPosition centre;
        float radius;
        ZKSmartZkg::SZKLGZkgClr colour;
    };
    struct Box {
        ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box;
        ZKIM::GeometryPrimitiveResource::CZKIMTransf transform;
        ZKSmartZkg::SZKLGZkgClr colour;
    };
    // Holds only the name to look up, not the object, so the entry does not keep an engine object
    // alive.
    struct ObjectBox {
        ZKSmartFormat::SZKFTGuid guid;
        ZKSmartZkg::SZKLGZkgClr colour;
    };
    // The one record changed in place: SetTextPosition and SetText each replace a single field and
    // leave the rest.
    struct Text {
        std::wstring text;
        ZKIM::GeometryPrimitiveResource::CZKIMPosition position;
        ZKSmartZkg::SZKLGZkgClr colour;
    };
    // Takes the entry by value and moves it into the list. The first call on an empty list returns
    // 0, the third returns 2.
    template <class Entry>
    static int Append(std::vector<Entry>& list, Entry entry) {
        list.push_back(std::move(entry));
        return int(list.size()) - 1;
    }
    // Accepts 0 to size - 1; with no texts every index fails, so the text setters do nothing.
    bool HasText(int index) const { return index >= 0 && index < int(texts_.size()); }

    std::vector<ScreenRect> screenRects_;
    std::vector<Polyline> polylines_;
    std::vector<Sphere> spheres_;
    std::vector<Box> boxes_;
    std::vector<ObjectBox> objectBoxes_;
    std::vector<Text> texts_;
};

}  // namespace ZKSmartUnigine

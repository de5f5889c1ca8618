#pragma once

#include <map>

#include "core/engine/interaction/billboard/IZKUNBillboard.h"
#include "platform/engine/Objects.h"

namespace ZKSmartUnigine {

// One engine GUI object named "zk_billboard_node" with a canvas filling its
// GUI, drawn over the scene and picked with intersection mask 8. Image quads
// (order 1) may play frame lists; lines (order 0) lie beneath them.
class CZKUNBillboard : public IZKUNBillboard {
public:
    CZKUNBillboard() = default;
    ~CZKUNBillboard() override;
    CZKUNBillboard(const CZKUNBillboard&) = delete;
    CZKUNBillboard& operator=(const CZKUNBillboard&) = delete;

    // Makes the 240 x 240 panel under parent; always true.
    bool Init(const CZKUNGraph& parent);

    EZKUNVirObjType GetVirObjType() const override { return Billboard; }
    // Shows the next image of every frame list.
    void Update() override;
    // True on an image quad.
    bool HitTest(int x, int y) override;

    CZKUNGraph GetGraph() const override { return CZKUNGraph(gui_); }
    void SetSize(float width, float height) override;
    void SetPosition(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& position) override;
    void SetMaxVisibleDistance(float distance) override;
    void SetMinVisibleDistance(float distance) override;
    void SetVisible(bool visible) override;
    bool IsVisible() const override;

    int AddImageQuad(float left, float bottom, float right, float top) override;
    void SetImageQuadColor(const ZKSmartZkg::SZKLGZkgClr& colour, int index) override;
    void SetImageQuadImage(const std::wstring& path, int index) override;
    void SetImageQuadFrames(const std::vector<std::wstring>& paths, int index) override;
    // Later quads keep their frame lists.
    void RemoveImageQuad(int index) override;

    int AddLine(float x0, float y0, float x1, float y1, float width) override;
    void SetLineColor(const ZKSmartZkg::SZKLGZkgClr& colour, int index) override;
    void SetLineImage(const std::wstring& path, int index) override;
    void RemoveLine(int index) override;

    int AddMarker(float x, float y, float halfSize) override;
    void SetMarkerColor(const ZKSmartZkg::SZKLGZkgClr& colour, int index) override;
    void SetMarkerImage(const std::wstring& path, int index) override;
    void RemoveMarker(int index) override;

    Unigine::Ptr<Unigine::ObjectGui> GetGui() const { return gui_; }
    Unigine::Ptr<Unigine::WidgetCanvas> GetCanvas() const { return canvas_; }
    const std::vector<int>& GetImageQuads() const { return imageQuads_; }
    const std::vector<int>& GetLines() const { return lines_; }
    const std::vector<int>& GetMarkers() const { return markers_; }
    unsigned GetFrameCounter() const { return frameCounter_; }

private:
    using Images = std::vector<Unigine::Ptr<Unigine::Image>>;

    // The polygons the index names in the family.
    static std::vector<int> Selected(const std::vector<int>& family, int index);
    void SetColor(const std::vector<int>& family, const ZKSmartZkg::SZKLGZkgClr& colour, int index);
    void SetImage(const std::vector<int>& family, const std::wstring& path, int index);
    void Remove(std::vector<int>& family, int index);
    // A polygon through the corners with uv (0, 0), (0, 1), (1, 1), (1, 0).
    int AddQuad(int order, const Unigine::Math::vec3 (&corners)[4]);
    int AddTexturedQuad(float left, float bottom, float right, float top);
    int Keep(std::vector<int>& family, int polygon);

    Unigine::Ptr<Unigine::ObjectGui> gui_;
    Unigine::Ptr<Unigine::WidgetCanvas> canvas_;
    std::vector<int> imageQuads_;
    std::vector<int> lines_;
    std::vector<int> markers_;
    std::map<int, Images> frames_;
    unsigned frameCounter_ = 0;
};

}  // namespace ZKSmartUnigine

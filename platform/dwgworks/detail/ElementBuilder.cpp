#include "platform/dwgworks/detail/ElementBuilder.h"

#include <algorithm>
#include <cctype>

#include "platform/dwgworks/detail/ColorIndex.h"
#include "platform/dwgworks/detail/DrawingUnits.h"
#include "platform/dwgworks/detail/EntityBuilders.h"
#include "platform/dwgworks/detail/JsonFields.h"

namespace DwgWorks::detail {
namespace {

constexpr int byBlock = 0;
constexpr int byLayer = 256;
constexpr int explicitAlpha = 3;  // transparency type of an own transparency
const std::wstring white = L"255,255,255";

// What the block references around an entity pass on to it.
struct Scope
{
    CZKIMTransf toWorld;  // the space the entity lies in → world millimetres
    std::wstring handle;  // of the model-space entity
    std::string layer;  // effective layer of the enclosing reference; empty at the top
    std::wstring byBlockColor = white;
    std::shared_ptr<const std::vector<SDwgPoint>> filter;
    std::vector<std::string> expanding;  // blocks on the way down, against reference cycles
};

std::wstring colorText(Rgb rgb)
{
    return std::to_wstring(rgb.r) + L"," + std::to_wstring(rgb.g) + L"," + std::to_wstring(rgb.b);
}

Rgb trueColor(std::uint32_t rgb)
{
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb)};
}

std::wstring upperHandle(std::string handle)
{
    std::transform(handle.begin(), handle.end(), handle.begin(), [](unsigned char c) { return std::toupper(c); });
    return wideText(handle);
}

class Builder
{
public:
    Builder(const Drawing& drawing, std::size_t limit, Elements& out) : drawing_(drawing), limit_(limit), out_(out) {}

    bool overLimit() const { return out_.size() > limit_; }
    bool tooDeep() const { return tooDeep_; }

    void visit(const Json& entity, const Scope& scope)
    {
        if (overLimit() || !flag(entity, "isVisible", true)) return;
        const std::string type = text(entity, "type");
        if (type == "ATTDEF") return;
        const std::string layer = effectiveLayer(entity, scope);
        const DrawingLayer* own = findLayer(layer);
        const bool reference = type == "INSERT" || type == "DIMENSION" || type == "ACAD_TABLE";
        // Off hides a reference's layer-0 content only (it inherits the layer); frozen hides all of it.
        if (own && (own->frozen || (own->off && !reference))) return;
        const std::wstring color = colorOf(entity, layer, scope);
        if (type == "INSERT") return expandInsert(entity, scope, layer, color);
        if (type == "DIMENSION") return expandBlock(text(entity, "name"), CZKIMTransf(), scope, layer, color, nullptr);
        if (type == "ACAD_TABLE") {
            const auto name = drawing_.blockNamesByHandle.find(text(entity, "blockRecordHandle"));
            if (name != drawing_.blockNamesByHandle.end())
                expandBlock(name->second, CZKIMTransf(), scope, layer, color, nullptr);
            return;
        }
        EntityFrame frame;
        frame.world = scope.toWorld;
        frame.ocs = ocsToWorld(point(entity, "extrusionDirection")) * scope.toWorld;
        frame.attr.Set(GeoHandleKey, scope.handle);
        frame.attr.Set(GeoLayerKey, wideText(layer));
        frame.attr.Set(GeoColorKey, color);
        frame.filter = scope.filter;
        buildEntity(entity, frame, drawing_, out_);
    }

private:
    std::string effectiveLayer(const Json& entity, const Scope& scope) const
    {
        const std::string layer = text(entity, "layer");
        return layer == "0" && !scope.layer.empty() ? scope.layer : layer;
    }

    const DrawingLayer* findLayer(const std::string& name) const
    {
        const auto found = drawing_.layers.find(name);
        return found == drawing_.layers.end() ? nullptr : &found->second;
    }

    std::wstring colorOf(const Json& entity, const std::string& layer, const Scope& scope) const
    {
        std::wstring color;
        const int index = integer(entity, "colorIndex", byLayer);
        if (entity.contains("color") && entity["color"].is_number()) {
            color = colorText(trueColor(static_cast<std::uint32_t>(integer(entity, "color"))));
        } else if (index == byBlock) {
            return scope.byBlockColor;
        } else if (index == byLayer) {
            const DrawingLayer* own = findLayer(layer);
            color = !own ? white : own->rgb ? colorText(trueColor(*own->rgb)) : colorText(indexColor(own->aci));
        } else {
            color = colorText(indexColor(index));
        }
        if (integer(entity, "transparencyType") == explicitAlpha)
            color += L"," + std::to_wstring(std::clamp(integer(entity, "transparency"), 0, 255));
        return color;
    }

    void expandInsert(const Json& insert, const Scope& scope, const std::string& layer, const std::wstring& color)
    {
        const auto block = drawing_.blocks.find(text(insert, "name"));
        if (block == drawing_.blocks.end() || block->second.xref) return;
        const Point3 scale = {number(insert, "xScale", 1), number(insert, "yScale", 1), number(insert, "zScale", 1)};
        const int columns = std::max(1, integer(insert, "columnCount", 1));
        const int rows = std::max(1, integer(insert, "rowCount", 1));
        const Json* clip = insert.contains("clip") ? &insert["clip"] : nullptr;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const CZKIMTransf local = insertTransform(
                    block->second.base, scale, number(insert, "rotation"), column * number(insert, "columnSpacing"),
                    row * number(insert, "rowSpacing"), point(insert, "insertionPoint"),
                    point(insert, "extrusionDirection"));
                expandBlock(block->first, local, scope, layer, color, clip);
            }
        }
        Scope own = scope;
        own.layer = layer;
        own.byBlockColor = color;
        for (const Json& attribute : array(insert, "attribs")) visit(attribute, own);
    }

    void expandBlock(const std::string& name, const CZKIMTransf& local, const Scope& scope, const std::string& layer,
                     const std::wstring& color, const Json* clip)
    {
        const auto block = drawing_.blocks.find(name);
        if (block == drawing_.blocks.end() || block->second.xref) return;
        if (std::find(scope.expanding.begin(), scope.expanding.end(), name) != scope.expanding.end()) return;
        if (scope.expanding.size() >= nestingLimit) {
            tooDeep_ = true;
            return;
        }
        Scope inner = scope;
        inner.toWorld = local * scope.toWorld;
        inner.layer = layer;
        inner.byBlockColor = color;
        inner.expanding.push_back(name);
        if (!inner.filter && clip) inner.filter = clipPolygon(*clip, inner.toWorld);
        for (const Json& entity : block->second.entities) visit(entity, inner);
    }

    // The clip boundary in world millimetres: its inverse matrix, the inverse
    // block matrix, then the reference and everything around it.
    static std::shared_ptr<const std::vector<SDwgPoint>> clipPolygon(const Json& clip, const CZKIMTransf& toWorld)
    {
        std::vector<Point3> boundary;
        for (const Json& vertex : array(clip, "vertices")) boundary.push_back({number(vertex, "x"), number(vertex, "y"), 0});
        if (boundary.size() == 2) {
            const Point3 a = boundary[0];
            const Point3 b = boundary[1];
            boundary = {{a.x, a.y, 0}, {b.x, a.y, 0}, {b.x, b.y, 0}, {a.x, b.y, 0}};
        }
        if (boundary.size() < 3) return nullptr;
        const CZKIMTransf transform = rowsTransform(clip.contains("matrix") ? clip["matrix"] : Json()).inverse() *
                                      rowsTransform(clip.contains("invertBlockMatrix") ? clip["invertBlockMatrix"] : Json()) *
                                      toWorld;
        auto polygon = std::make_shared<std::vector<SDwgPoint>>();
        for (const Point3& vertex : boundary) polygon->push_back(toDwgPoint(apply(transform, vertex)));
        return polygon;
    }

    const Drawing& drawing_;
    std::size_t limit_;
    Elements& out_;
    bool tooDeep_ = false;
};

}  // namespace

bool buildElements(const Drawing& drawing, std::size_t limit, Elements& out, std::vector<std::string>& warnings,
                   std::string& reason)
{
    out.clear();
    double millimetres = 1;
    if (!millimetresPerUnit(drawing.insunits, millimetres))
        warnings.push_back("drawing units " + std::to_string(drawing.insunits) + " are not a length: taken as millimetres");
    Builder builder(drawing, limit, out);
    Scope top;
    top.toWorld = scaleTransform(millimetres, millimetres, millimetres);
    for (const Json& entity : drawing.modelSpace) {
        top.handle = upperHandle(text(entity, "handle"));
        builder.visit(entity, top);
    }
    if (builder.tooDeep())
        warnings.push_back("block references nested deeper than " + std::to_string(nestingLimit) + " levels are left out");
    if (!builder.overLimit()) return true;
    out.clear();
    reason = "the drawing expands to more than " + std::to_string(limit) + " elements";
    return false;
}

}  // namespace DwgWorks::detail

/*
 * Expands the model space of a drawing, with its nested block references, into a flat list of
 * elements in world millimetres. Each entity goes to visit, which either has its elements built or
 * passes a reference on to expandBlock, and that calls visit again for the block's content.
 * Transform, layer, colour and clip travel down in a Scope copied at each level, while the counts
 * of elements, bytes and steps are shared by the whole run. Once a count passes its limit the
 * expansion ends and the list is emptied, so a caller never gets a part of it.
 */
#include "platform/dwgworks/detail/ElementBuilder.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "platform/dwgworks/detail/ColorIndex.h"
#include "platform/dwgworks/detail/DrawingUnits.h"
#include "platform/dwgworks/detail/EntityBuilders.h"
#include "platform/dwgworks/detail/JsonFields.h"
#include "platform/dwgworks/detail/ReaderErrors.h"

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
    // Clip polygon in world millimetres, null when nothing clips. Nested scopes share it instead
    // of copying its points.
    std::shared_ptr<const std::vector<SDwgPoint>> filter;
};

std::wstring colorText(Rgb rgb)
{
    return std::to_wstring(rgb.r) + L"," + std::to_wstring(rgb.g) + L"," + std::to_wstring(rgb.b);
}

Rgb trueColor(std::uint32_t rgb)
{
    // The casts keep the low eight bits of each shift, so 0xFF8000 gives 255,128,0 and bits above
    // the red byte are ignored.
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb)};
}

std::wstring upperHandle(std::string handle)
{
    // The lambda takes unsigned char because toupper is undefined for negative values other than
    // EOF.
    std::transform(handle.begin(), handle.end(), handle.begin(), [](unsigned char c) { return std::toupper(c); });
    return wideText(handle);
}

// The block a visible reference entity expands, or null.
const DrawingBlock* referencedBlock(const Json& entity, const Drawing& drawing)
{
    const std::string type = text(entity, "type");
    std::string name;
    if (type == "INSERT" || type == "DIMENSION") {
        name = text(entity, "name");
    } else if (type == "ACAD_TABLE") {
        // A table names its block by handle, so the name has to be looked up first.
        const auto found = drawing.blockNamesByHandle.find(text(entity, "blockRecordHandle"));
        if (found == drawing.blockNamesByHandle.end()) return nullptr;
        name = found->second;
    } else {
        return nullptr;
    }
    const auto block = drawing.blocks.find(name);
    return block == drawing.blocks.end() || block->second.xref ? nullptr : &block->second;
}

// Whether the entity gives elements of its own (a reference's attributes count).
bool givesOwnElements(const Json& entity)
{
    if (!flag(entity, "isVisible", true)) return false;
    const std::string type = text(entity, "type");
    if (type == "INSERT") return !array(entity, "attribs").empty();
    return type != "ATTDEF" && givesElementsOfItsType(type);
}

// The blocks whose expansion may give an element: those with content that
// gives elements, and those referring to such a block. Expansions of the
// others (empty or hidden content, however often referenced) are skipped.
std::set<const DrawingBlock*> blocksGivingElements(const Drawing& drawing)
{
    // Links run from a block to those that refer to it, the direction in which the search below
    // climbs.
    std::map<const DrawingBlock*, std::vector<const DrawingBlock*>> referrers;
    std::vector<const DrawingBlock*> pending;
    for (const auto& [name, block] : drawing.blocks) {
        bool gives = false;
        for (const Json& entity : block.entities) {
            gives = gives || givesOwnElements(entity);
            if (!flag(entity, "isVisible", true)) continue;
            if (const DrawingBlock* inner = referencedBlock(entity, drawing)) referrers[inner].push_back(&block);
        }
        if (gives) pending.push_back(&block);
    }
    std::set<const DrawingBlock*> giving(pending.begin(), pending.end());
    // If A holds a line, B refers to A and C to B, the search starts with A and adds B, then C. A
    // block is queued only when newly inserted, so reference cycles end too.
    while (!pending.empty()) {
        const DrawingBlock* block = pending.back();
        pending.pop_back();
        for (const DrawingBlock* referrer : referrers[block])
            if (giving.insert(referrer).second) pending.push_back(referrer);
    }
    return giving;
}

// Holds the state of one expansion. The drawing, the limits and the output list are kept by
// reference and must outlive it.
class Builder
{
public:
    Builder(const Drawing& drawing, const ExpansionLimits& limits, Elements& out)
        : drawing_(drawing), limits_(limits), out_(out), giving_(blocksGivingElements(drawing))
    {
    }

    // Set once a limit is passed: the expansion stops there.
    bool stopped() const
    {
        // A count equal to its limit is still allowed. The test falls between entities, so the
        // list can be over the limit until buildElements clears it.
        return out_.size() > limits_.elements || heldBytes_ > limits_.bytes || steps_ > limits_.steps;
    }
    // Meaningful only after stopped() has returned true, since the last text is returned without a
    // test of its own.
    std::string stopReason() const
    {
        if (out_.size() > limits_.elements)
            return "the drawing expands to more than " + std::to_string(limits_.elements) + " elements";
        if (heldBytes_ > limits_.bytes)
            return "the drawing expands to elements of more than " + std::to_string(limits_.bytes) + " bytes";
        return "the drawing's block references take more than " + std::to_string(limits_.steps) +
               " expansion steps";
    }
    bool tooDeep() const { return tooDeep_; }

    void visit(const Json& entity, const Scope& scope)
    {
        // Hidden entities cost a step as well, so references that give no elements cannot keep the
        // expansion running without end.
        if (stopped() || ++steps_ > limits_.steps || !flag(entity, "isVisible", true)) return;
        const std::string type = text(entity, "type");
        if (type == "ATTDEF") return;
        const std::string layer = effectiveLayer(entity, scope);
        // A layer the drawing does not list gives null here and counts as visible.
        const DrawingLayer* own = findLayer(layer);
        const bool reference = type == "INSERT" || type == "DIMENSION" || type == "ACAD_TABLE";
        // Off hides a reference's layer-0 content only (it inherits the layer); frozen hides all of it.
        if (own && (own->frozen || (own->off && !reference))) return;
        // Worked out before the type is looked at, because a reference hands its colour to the
        // ByBlock entities in its content.
        const std::wstring color = colorOf(entity, layer, scope);
        if (type == "INSERT") return expandInsert(entity, scope, layer, color);
        // The identity transform leaves the content where the surrounding space puts it: the
        // reference adds no insertion point, scale or rotation.
        if (type == "DIMENSION") return expandBlock(text(entity, "name"), CZKIMTransf(), scope, layer, color, nullptr);
        if (type == "ACAD_TABLE") {
            const auto name = drawing_.blockNamesByHandle.find(text(entity, "blockRecordHandle"));
            if (name != drawing_.blockNamesByHandle.end())
                expandBlock(name->second, CZKIMTransf(), scope, layer, color, nullptr);
            return;
        }
        EntityFrame frame;
        frame.world = scope.toWorld;
        // Products apply from left to right: first the entity's own coordinate system, then the
        // space around it.
        frame.ocs = ocsToWorld(point(entity, "extrusionDirection")) * scope.toWorld;
        // All elements that come out of a block carry the handle of the model-space entity they
        // started from.
        frame.attr.Set(GeoHandleKey, scope.handle);
        frame.attr.Set(GeoLayerKey, wideText(layer));
        frame.attr.Set(GeoColorKey, color);
        frame.filter = scope.filter;
        // This class only reads the count in stopped(); it can grow only through this pointer.
        frame.heldBytes = &heldBytes_;
        buildEntity(entity, frame, drawing_, out_);
    }

private:
    // The enclosing layer was itself resolved this way, so it carries through several levels. A
    // line on layer 0, in a block inserted on layer 0 inside a block inserted on WALLS, ends up on
    // WALLS.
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
        // An own true colour comes before the index, whatever the index says.
        if (entity.contains("color") && entity["color"].is_number()) {
            color = colorText(trueColor(static_cast<std::uint32_t>(integer(entity, "color"))));
        } else if (index == byBlock) {
            // Takes the text of the enclosing reference whole, with the alpha part if it has one.
            return scope.byBlockColor;
        } else if (index == byLayer) {
            const DrawingLayer* own = findLayer(layer);
            // The layer's true colour comes before its index; an unlisted layer gives white.
            color = !own ? white : own->rgb ? colorText(trueColor(*own->rgb)) : colorText(indexColor(own->aci));
        } else {
            color = colorText(indexColor(index));
        }
        // Alpha becomes a fourth number: 255,0,0 with transparency 128 turns into 255,0,0,128.
        if (integer(entity, "transparencyType") == explicitAlpha)
            color += L"," + std::to_wstring(std::clamp(integer(entity, "transparency"), 0, 255));
        return color;
    }

    void expandInsert(const Json& insert, const Scope& scope, const std::string& layer, const std::wstring& color)
    {
        const auto block = drawing_.blocks.find(text(insert, "name"));
        if (block == drawing_.blocks.end() || block->second.xref) return;
        // This scope is for the attributes. It passes on the reference's layer and colour but
        // keeps the outer transform, so the insertion is not applied to them.
        Scope own = scope;
        own.layer = layer;
        own.byBlockColor = color;
        // Skips the whole grid of copies when the block gives nothing; the attributes may still
        // give elements.
        if (!giving_.count(&block->second)) {
            for (const Json& attribute : array(insert, "attribs")) visit(attribute, own);
            return;
        }
        const Point3 scale = {number(insert, "xScale", 1), number(insert, "yScale", 1), number(insert, "zScale", 1)};
        // A count of zero or less still means one copy.
        const int columns = std::max(1, integer(insert, "columnCount", 1));
        const int rows = std::max(1, integer(insert, "rowCount", 1));
        const Json* clip = insert.contains("clip") ? &insert["clip"] : nullptr;
        const double rotation = number(insert, "rotation");
        const double columnSpacing = number(insert, "columnSpacing");
        const double rowSpacing = number(insert, "rowSpacing");
        const Point3 insertionPoint = point(insert, "insertionPoint");
        const Point3 extrusion = point(insert, "extrusionDirection");
        // Each copy costs at least a step in expandBlock and both loops test the limits, so a huge
        // grid ends early. With a column spacing of 500 the third column is offset by 1000.
        for (int row = 0; row < rows && !stopped(); ++row) {
            for (int column = 0; column < columns && !stopped(); ++column) {
                const CZKIMTransf local = insertTransform(block->second.base, scale, rotation, column * columnSpacing,
                                                          row * rowSpacing, insertionPoint, extrusion);
                // Passes the outer scope, not the one for attributes, as expandBlock sets layer
                // and colour itself.
                expandBlock(block->first, local, scope, layer, color, clip);
            }
        }
        for (const Json& attribute : array(insert, "attribs")) visit(attribute, own);
    }

    void expandBlock(const std::string& name, const CZKIMTransf& local, const Scope& scope, const std::string& layer,
                     const std::wstring& color, const Json* clip)
    {
        if (stopped() || ++steps_ > limits_.steps) return;
        const auto block = drawing_.blocks.find(name);
        // Repeated here because dimensions and tables arrive without the checks of expandInsert.
        if (block == drawing_.blocks.end() || block->second.xref || !giving_.count(&block->second)) return;
        // Comparing addresses is enough, as each block has a single key in the map and its address
        // stays the same. With A referring to B and B to A, the second A ends here.
        if (std::find(expanding_.begin(), expanding_.end(), &block->first) != expanding_.end()) return;
        if (expanding_.size() >= nestingLimit) {
            // Leaves out just this branch; buildElements later turns the flag into one warning.
            tooDeep_ = true;
            return;
        }
        Scope inner = scope;
        inner.toWorld = local * scope.toWorld;
        inner.layer = layer;
        inner.byBlockColor = color;
        // The outermost clip that gives a polygon wins, and clips further in are then ignored. It
        // needs the new toWorld, which already includes this reference.
        if (!inner.filter && clip) inner.filter = clipPolygon(*clip, inner.toWorld);
        // No return lies between push and pop, so the list always matches the current path.
        expanding_.push_back(&block->first);
        for (const Json& entity : block->second.entities) visit(entity, inner);
        expanding_.pop_back();
    }

    // The clip boundary in world millimetres: its inverse matrix, the inverse
    // block matrix, then the reference and everything around it.
    static std::shared_ptr<const std::vector<SDwgPoint>> clipPolygon(const Json& clip, const CZKIMTransf& toWorld)
    {
        std::vector<Point3> boundary;
        for (const Json& vertex : array(clip, "vertices")) boundary.push_back({number(vertex, "x"), number(vertex, "y"), 0});
        // Two vertices are opposite corners of a rectangle: 0,0 and 4,3 become 0,0, 4,0, 4,3 and
        // 0,3.
        if (boundary.size() == 2) {
            const Point3 a = boundary[0];
            const Point3 b = boundary[1];
            boundary = {{a.x, a.y, 0}, {b.x, a.y, 0}, {b.x, b.y, 0}, {a.x, b.y, 0}};
        }
        // Fewer than three points enclose no area; null means that this reference does not clip.
        if (boundary.size() < 3) return nullptr;
        const CZKIMTransf transform = rowsTransform(clip.contains("matrix") ? clip["matrix"] : Json()).inverse() *
                                      rowsTransform(clip.contains("invertBlockMatrix") ? clip["invertBlockMatrix"] : Json()) *
                                      toWorld;
        auto polygon = std::make_shared<std::vector<SDwgPoint>>();
        for (const Point3& vertex : boundary) polygon->push_back(toDwgPoint(apply(transform, vertex)));
        return polygon;
    }

    const Drawing& drawing_;
    const ExpansionLimits& limits_;
    Elements& out_;
    std::size_t heldBytes_ = 0;
    std::size_t steps_ = 0;
    // Points into the drawing's block map, which must not change during the expansion.
    const std::set<const DrawingBlock*> giving_;
    std::vector<const std::string*> expanding_;  // names of the blocks on the way down, against reference cycles
    bool tooDeep_ = false;
};

}  // namespace

ExpansionLimits ExpansionLimits::For(const Drawing& drawing)
{
    // Counts each stored entity once, however often its block is referenced, so the limits follow
    // the size of the drawing and not that of its expansion.
    std::size_t entities = drawing.modelSpace.size();
    for (const auto& [name, block] : drawing.blocks) entities += block.entities.size();
    ExpansionLimits limits;
    // Must come first, as the byte and step limits derive from the clamped value.
    limits.elements = std::clamp(entities * kElementsPerEntity, kMinElementLimit, kMaxElements);
    limits.bytes = std::min(limits.elements * kBytesPerElement, kMaxBytes);
    limits.steps = limits.elements * kStepsPerElement;
    return limits;
}

// On false the list is empty and the reason is set, but warnings added before the failure remain.
bool buildElements(const Drawing& drawing, const ExpansionLimits& limits, Elements& out,
                   std::vector<std::string>& warnings, std::string& reason)
{
    // Elements left from an earlier call would count towards the limit.
    out.clear();
    double millimetres = 1;
    if (!millimetresPerUnit(drawing.insunits, millimetres))
        warnings.push_back("drawing units " + std::to_string(drawing.insunits) + " are not a length: taken as millimetres");
    Builder builder(drawing, limits, out);
    Scope top;
    top.toWorld = scaleTransform(millimetres, millimetres, millimetres);
    for (const Json& entity : drawing.modelSpace) {
        if (builder.stopped()) break;
        // Only the handle changes from one entity to the next; the rest of the top scope is
        // shared.
        top.handle = upperHandle(text(entity, "handle"));
        builder.visit(entity, top);
    }
    // Asked again after the loop, because the last entity may be the one that passes a limit.
    if (builder.stopped()) {
        reason = builder.stopReason();
        out.clear();
        return false;
    }
    if (builder.tooDeep())
        warnings.push_back("block references nested deeper than " + std::to_string(nestingLimit) + " levels are left out");
    if (drawing.readerErrors == 0) return true;
    const std::string errors = readerErrorNames(drawing.readerErrors);
    // With reader errors, an empty result is a failure, while one with elements is kept with a
    // warning. An empty drawing read without errors succeeds.
    if (out.empty()) {
        reason = "the DWG reader reported errors (" + errors + ") and the drawing gives no element";
        return false;
    }
    warnings.push_back("the DWG reader reported errors (" + errors + "): the drawing may be incomplete");
    return true;
}

}  // namespace DwgWorks::detail

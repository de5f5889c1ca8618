/*
 * Writes test drawings as JSON records, builds elements from them or from a drawing file, and
 * reads the elements back for checks. Calls collect layers, styles, blocks and entities in
 * separate lists, and a pointer to the current block decides where an entity goes. The records are
 * put in order only when they are asked for, so layers and styles may be added at any time. The
 * build result keeps the outcome, the reason and the elements together.
 */
#include "platform/dwgworks/tests/DwgTestDrawing.h"

#include <sstream>

#include "platform/geomodel/CZKIMTransf.h"

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;

DwgTestDrawing::DwgTestDrawing(int insunits) : insunits_(insunits) {}

DwgTestDrawing& DwgTestDrawing::ReaderErrors(unsigned bits)
{
    readerErrors_ = bits;
    return *this;
}

DwgTestDrawing& DwgTestDrawing::Layer(const std::string& name, int aci, bool off, bool frozen)
{
    layers_.push_back({{"rec", "layer"}, {"name", name}, {"aci", aci}, {"off", off}, {"frozen", frozen}});
    return *this;
}

DwgTestDrawing& DwgTestDrawing::TrueColorLayer(const std::string& name, std::uint32_t rgb)
{
    layers_.push_back({{"rec", "layer"}, {"name", name}, {"aci", 7}, {"rgb", rgb}, {"off", false}, {"frozen", false}});
    return *this;
}

DwgTestDrawing& DwgTestDrawing::Style(const std::string& name, const std::string& font)
{
    styles_.push_back({{"rec", "style"}, {"name", name}, {"font", font}, {"bigFont", ""}});
    return *this;
}

DwgTestDrawing& DwgTestDrawing::Block(const std::string& name, double baseX, double baseY, bool xref)
{
    BlockRecords block;
    // The handle is the letter B and the number of blocks so far: B0, B1 and so on.
    block.block = {{"rec", "block"}, {"name", name}, {"handle", "B" + std::to_string(blocks_.size())},
                   {"base", {{"x", baseX}, {"y", baseY}, {"z", 0}}}, {"xref", xref}};
    blocks_.push_back(std::move(block));
    // push_back may move the blocks, so the pointer is taken anew here. Nothing else adds blocks,
    // so it stays valid until the next call of Block.
    current_ = &blocks_.back();
    return *this;
}

DwgTestDrawing& DwgTestDrawing::ModelSpace()
{
    current_ = nullptr;
    return *this;
}

DwgTestDrawing& DwgTestDrawing::Entity(const Json& fields)
{
    std::ostringstream handle;
    // The first handle is "100" and the tenth "109", then "10A". The counter moves on even when
    // the fields bring a handle of their own.
    handle << std::hex << std::uppercase << nextHandle_++;
    // An empty block name is how RecordReader recognises a model-space entity.
    Json record = {{"rec", "ent"}, {"block", current_ ? current_->block["name"] : Json("")}, {"handle", handle.str()},
                   {"layer", "0"}, {"colorIndex", 256}, {"isVisible", true}};
    // Replaces top-level keys whole, so a value given by the test wins over the default.
    record.update(fields);
    (current_ ? current_->entities : model_).push_back(std::move(record));
    return *this;
}

std::string DwgTestDrawing::Records() const
{
    const Json header = {{"rec", "header"}, {"version", "AC1015"}, {"insunits", insunits_}, {"codepage", 30},
                         {"errors", readerErrors_}};
    std::string out = header.dump() + "\n";
    // Must cover block and model-space entities together, or RecordReader::Finish refuses the
    // records.
    std::size_t count = 0;
    for (const Json& layer : layers_) out += layer.dump() + "\n";
    for (const Json& style : styles_) out += style.dump() + "\n";
    // Each block goes directly before its own entities, because an entity of a block not yet seen
    // is refused.
    for (const BlockRecords& block : blocks_) {
        out += block.block.dump() + "\n";
        for (const Json& entity : block.entities) out += entity.dump() + "\n";
        count += block.entities.size();
    }
    for (const Json& entity : model_) out += entity.dump() + "\n";
    count += model_.size();
    return out + Json({{"rec", "end"}, {"entities", count}}).dump() + "\n";
}

BuiltElements::BuiltElements(const std::string& records)
{
    std::istringstream stream(records);
    ok = DwgWorks::BimDataFromRecords(stream, array);
    // Fetched right after the build, before another call can change it. It may hold a warning
    // although ok is true.
    reason = DwgWorks::GetLastErrorText();
}

BuiltElements::BuiltElements(const std::wstring& drawingFile)
{
    ok = BimDataFromDwg(drawingFile, array);
    reason = DwgWorks::GetLastErrorText();
}

std::wstring attribute(CDwgElement& element, const wchar_t* key)
{
    const wchar_t* value = element.GetAttr()->Get(key);
    // Get may return null, from which a std::wstring must not be constructed.
    return value ? value : L"";
}

WorldPoint toWorld(CDwgElement& element, double x, double y, double z)
{
    CZKIMTransf transform;
    transform.SetCADMatrixData(element.GetTransform(true));
    const CZKIMPosition p = transform.Apply(CZKIMPosition(x, y, z));
    return {p.GetX(), p.GetY(), p.GetZ()};
}

// Collects the points in the element's own coordinates, then transforms them. An element that is
// none of the types tested here, or a geometry of another kind, gives an empty list.
std::vector<WorldPoint> worldPoints(CDwgElement& element)
{
    SDwgPointArray points;
    if (auto* geo = dynamic_cast<CDwgGeoElement*>(&element)) {
        if (auto* polyline = dynamic_cast<CDwgPolyline*>(geo->GetGeometry())) points = polyline->GetPoints();
        if (auto* poly3d = dynamic_cast<CDwgPoly3D*>(geo->GetGeometry())) points = poly3d->GetPoints();
    } else if (auto* block = dynamic_cast<CDwgBlockElement*>(&element)) {
        points = block->GetBlockModel()->GetPoints();
    } else if (auto* text = dynamic_cast<CDwgTextElement*>(&element)) {
        double at[3];
        text->GetInsertPoint(at);
        // Returns early with its single point; the array is still empty here, so there is nothing
        // to free.
        return {toWorld(element, at[0], at[1], at[2])};
    }
    std::vector<WorldPoint> world;
    for (std::int32_t i = 0; i < points.count; ++i)
        world.push_back(toWorld(element, points.data[i].x, points.data[i].y, points.data[i].z));
    // The array is released by hand, so a new return between filling it and this line would leak
    // it.
    CDWGDeleter::Delete(points);
    return world;
}

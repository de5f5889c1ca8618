#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/dwgworks/DwgWorks.h"

// A drawing written in code as the DWG reader helper's records, in the order
// the helper writes them whatever order the calls come in.
class DwgTestDrawing
{
public:
    using Json = nlohmann::json;

    explicit DwgTestDrawing(int insunits = 4);

    // The reader's error bits in the header.
    DwgTestDrawing& ReaderErrors(unsigned bits);

    DwgTestDrawing& Layer(const std::string& name, int aci, bool off = false, bool frozen = false);
    DwgTestDrawing& TrueColorLayer(const std::string& name, std::uint32_t rgb);
    DwgTestDrawing& Style(const std::string& name, const std::string& font);
    // Entities that follow go into the block.
    DwgTestDrawing& Block(const std::string& name, double baseX = 0, double baseY = 0, bool xref = false);
    // Entities that follow go into model space (where they go at first).
    DwgTestDrawing& ModelSpace();
    // An entity record: the fields given over the defaults (a new handle,
    // layer "0", colour by layer, visible).
    DwgTestDrawing& Entity(const Json& fields);

    std::string Records() const;

private:
    struct BlockRecords
    {
        Json block;
        std::vector<Json> entities;
    };

    int insunits_;
    unsigned readerErrors_ = 0;
    int nextHandle_ = 0x100;
    std::vector<Json> layers_;
    std::vector<Json> styles_;
    std::vector<BlockRecords> blocks_;
    std::vector<Json> model_;
    BlockRecords* current_ = nullptr;
};

// The elements of records (owned, freed at the end), or of a failed build.
struct BuiltElements
{
    explicit BuiltElements(const std::string& records);
    explicit BuiltElements(const std::wstring& drawingFile);
    ~BuiltElements() { CDWGDeleter::Delete(array); }
    BuiltElements(const BuiltElements&) = delete;
    BuiltElements& operator=(const BuiltElements&) = delete;

    std::size_t size() const { return static_cast<std::size_t>(array.count); }
    CDwgElement& operator[](std::size_t i) const { return *array.data[i]; }

    bool ok = false;
    std::string reason;
    SElementArray array;
};

// An element's attribute, empty when absent.
std::wstring attribute(CDwgElement& element, const wchar_t* key);

struct WorldPoint
{
    double x, y, z;
};
// The element's points (polyline vertices, 3D points, mesh points or the text
// insertion point) taken to world coordinates by its CAD matrix.
std::vector<WorldPoint> worldPoints(CDwgElement& element);
WorldPoint toWorld(CDwgElement& element, double x, double y, double z);

// The record fields of a point.
inline nlohmann::json xyz(double x, double y, double z) { return {{"x", x}, {"y", y}, {"z", z}}; }

#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace DwgWorks::detail {

using Json = nlohmann::json;

struct DrawingLayer
{
    int aci = 7;
    std::optional<std::uint32_t> rgb;  // true colour
    bool off = false;
    bool frozen = false;
};

struct TextStyle
{
    std::string font;
    std::string bigFont;
};

struct Point3
{
    double x = 0;
    double y = 0;
    double z = 0;
};

struct DrawingBlock
{
    std::string handle;
    Point3 base;
    bool xref = false;
    std::vector<Json> entities;  // the helper's entity records, in block order
};

// A drawing as the helper's records give it.
struct Drawing
{
    std::string version;
    int insunits = 0;
    unsigned readerErrors = 0;  // the reader's error bits: it read the drawing, but not cleanly
    std::map<std::string, DrawingLayer> layers;
    std::map<std::string, TextStyle> styles;
    std::map<std::string, DrawingBlock> blocks;
    std::map<std::string, std::string> blockNamesByHandle;
    std::vector<Json> modelSpace;
};

}  // namespace DwgWorks::detail

/*
 * Builds small SHX font files in memory for the text tests and records the strokes that fonts draw
 * from them. Three builders lay out the shapes, unifont and bigfont formats from lists of Shape,
 * and all take their record bytes from shapeBytes, so the sizes they write match the data that
 * follows. WriteShx puts the bytes into a test's temporary folder, ready to be loaded by path.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/tool/geometry/text/IGlyphCallback.h"
#include "testing/TempDir.h"

namespace shxtest {

using Bytes = std::vector<std::uint8_t>;

struct Shape
{
    // In the shape and big font builders, code 0 marks the font information record.
    std::uint16_t code;
    Bytes byteCode;
};

// Low byte first: 0x1234 is written as 34 12. Bits above the sixteenth are dropped.
inline void putU16(Bytes& out, std::size_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

inline void putU32(Bytes& out, std::size_t value)
{
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

// The text for "shapes" is 24 bytes and is padded with zeros to 28, while "unifont" fills its 25
// exactly. A longer kind word would be cut by the resize.
inline Bytes header(const std::string& word, std::size_t paddedTo)
{
    const std::string text = "AutoCAD-86 " + word + " 1.0\r\n\x1A";
    Bytes out(text.begin(), text.end());
    out.resize(paddedTo, 0);
    return out;
}

// A shape's bytes: a name, its zero, the byte code.
inline Bytes shapeBytes(const Shape& shape)
{
    Bytes out = {'s', 0};
    out.insert(out.end(), shape.byteCode.begin(), shape.byteCode.end());
    return out;
}

// Shape 0 of a shape font carries above and below in its last four bytes.
inline Shape fontInfo(std::uint8_t above, std::uint8_t below)
{
    return {0, {above, below, 0, 0}};
}

// The table holds code and size pairs but no offsets, so the shape data must follow in table
// order.
inline Bytes shapesFile(const std::vector<Shape>& shapes, const std::string& word = "shapes")
{
    Bytes out = header(word, 28);
    putU16(out, shapes.size());
    for (const Shape& s : shapes)
    {
        putU16(out, s.code);
        putU16(out, shapeBytes(s).size());
    }
    for (const Shape& s : shapes)
    {
        const Bytes bytes = shapeBytes(s);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

// The font information is a record of its own with no code or size in front, and the count leaves
// it out. Each later record carries its code and size directly before its bytes.
inline Bytes unicodeFile(std::uint8_t above, std::uint8_t below, const std::vector<Shape>& shapes)
{
    Bytes out = header("unifont", 25);
    putU16(out, shapes.size());
    out.resize(31, 0);
    const Bytes info = {'u', 0, above, below, 0, 0, 0, 0};
    out.insert(out.end(), info.begin(), info.end());
    for (const Shape& s : shapes)
    {
        const Bytes bytes = shapeBytes(s);
        putU16(out, s.code);
        putU16(out, bytes.size());
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

// The first shape is the font information.
inline Bytes bigFontFile(std::uint8_t low, std::uint8_t high, const std::vector<Shape>& shapes)
{
    Bytes out = header("bigfont", 27);
    putU16(out, shapes.size());
    putU16(out, 1);
    // One range of lead bytes, both ends written as 16-bit values.
    out.insert(out.end(), {low, 0, high, 0});
    // A table entry takes 8 bytes: code 2, size 2, offset 4. With two shapes the data starts at 35
    // + 16 = 51, counted from the start of the file.
    std::size_t offset = out.size() + 8 * shapes.size();
    for (const Shape& s : shapes)
    {
        const std::size_t size = shapeBytes(s).size();
        putU16(out, s.code);
        putU16(out, size);
        putU32(out, offset);
        offset += size;
    }
    for (const Shape& s : shapes)
    {
        const Bytes bytes = shapeBytes(s);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

struct Point
{
    double x;
    double y;
};
using Polyline = std::vector<Point>;

// Records every stroke between BeginStroke and EndStroke.
class StrokeRecorder : public ZKSmartTool::IGlyphCallback
{
public:
    void BeginStroke() override { current_.clear(); }
    void AddStrokePoint(double x, double y) override { current_.push_back({x, y}); }
    // Stores a copy, even an empty one, so a stroke without points still counts in the
    // comparisons.
    void EndStroke() override { strokes.push_back(current_); }

    std::vector<Polyline> strokes;

private:
    Polyline current_;
};

// Writes the bytes into the folder; the path of the file.
inline std::string WriteShx(const TempDir& dir, const std::string& name, const Bytes& bytes)
{
    dir.write(name, std::string(bytes.begin(), bytes.end()));
    return dir.file(name);
}

}  // namespace shxtest

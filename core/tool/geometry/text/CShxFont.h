#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "core/tool/geometry/text/IGlyphCallback.h"

namespace ZKSmartTool {

// One SHX stroke font (shape font, Unicode font or big font) mapped through
// ShxFileCache, drawing its shapes' byte code as pen strokes.
class CShxFont
{
public:
    // Kinds of loaded file.
    static constexpr std::int32_t kShapeFont = 0;
    static constexpr std::int32_t kUnicodeFont = 1;
    static constexpr std::int32_t kBigFont = 2;
    static constexpr std::int32_t kShapeFile = 3;  // shapes without font information
    static constexpr std::int32_t kNone = 4;

    CShxFont() = default;
    ~CShxFont();
    CShxFont(const CShxFont&) = delete;
    CShxFont& operator=(const CShxFont&) = delete;

    // Releases the file held and resets the font; then maps `path` and reads its header.
    // A missing file or an unknown kind leaves the font empty (kind 4).
    void Load(const std::string& path);
    // Runs the shape of `code`; nothing when the font does not hold it. A shape
    // whose subshapes would take more than a bounded amount of work (linear in
    // the font's size) stops where the work runs out.
    void DrawShape(IGlyphCallback& callback, std::uint32_t code);

    void SetHeight(double height) { height_ = height; }
    std::int32_t GetKind() const { return kind_; }
    std::int32_t GetAbove() const { return above_; }
    std::int32_t GetBelow() const { return below_; }
    bool IsLeadByte(std::uint8_t byte) const;

    // Scale in drawing units per shape unit: height / above.
    void UpdateScale();
    void SetPen(double x, double y);
    double GetPenX() const { return penX_; }
    double GetPenY() const { return penY_; }

private:
    struct ByteCode
    {
        const std::uint8_t* begin = nullptr;
        const std::uint8_t* end = nullptr;
    };
    class Interpreter;

    void release();
    void readUnicodeHeader();
    void readBigFontHeader();
    void readShapesHeader();
    std::uint16_t readU16(std::size_t offset) const;
    std::uint32_t readU32(std::size_t offset) const;
    std::size_t fileSize() const { return static_cast<std::size_t>(end_ - start_); }
    // The byte code of `code` (its name skipped); false when absent or outside the file.
    // `searched` grows by the index entries looked at.
    bool findShape(std::uint32_t code, ByteCode& shape, std::size_t& searched) const;
    bool shapeBytes(std::size_t offset, std::size_t count, ByteCode& shape) const;
    void runShape(IGlyphCallback& callback, std::uint32_t code, int depth);
    // Takes `units` from the work left for the current character; false once it is spent.
    bool spendWork(std::size_t units);

    double height_ = 1.0;
    std::int32_t below_ = 0;
    std::int32_t above_ = 0;
    double scale_ = 1.0;
    std::int32_t kind_ = kNone;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> ranges_;
    bool penDown_ = true;
    double penX_ = 0.0;
    double penY_ = 0.0;
    std::deque<double> stack_;
    const std::uint8_t* start_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    const std::uint8_t* table_ = nullptr;
    std::uint16_t shapeCount_ = 0;
    std::string fileName_;
    bool suppressDrawing_ = false;
    std::size_t workLeft_ = 0;
};

}  // namespace ZKSmartTool

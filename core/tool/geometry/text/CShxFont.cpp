/*
 * Reads SHX fonts and turns the byte code of a character into strokes for an IGlyphCallback. Load
 * maps the file through ShxFileCache, tells the kind from a word in the header and sets up the
 * index table and heights. DrawShape grants a work budget; runShape then finds the shape and lets
 * an Interpreter execute it, which comes back to runShape for subshapes. Pen, scale, point stack
 * and budget live in the font, so nested shapes share them. After Load the scale is 1 until
 * UpdateScale is called.
 */
#include "core/tool/geometry/text/CShxFont.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "core/tool/geometry/text/ShxFileCache.h"

namespace ZKSmartTool {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kOctant = kPi / 4.0;
// Subshapes nest at most this deep, so a shape that calls itself ends.
constexpr int kMaxSubshapeDepth = 16;
// Work allowed for one character, in byte-code bytes read plus index entries
// searched for subshapes: subshapes that branch stop here, so drawing one
// character takes time linear in the size of the font.
constexpr std::size_t kGlyphBaseWork = 1024;
// A file of 10000 bytes allows 1024 + 80000 = 81024 units for one character.
constexpr std::size_t kGlyphWorkPerFileByte = 8;
// Offsets of the header fields, per kind.
constexpr std::size_t kKindWordOffset = 11;
constexpr std::size_t kUnicodeCountOffset = 25;
constexpr std::size_t kUnicodeInfoOffset = 31;
constexpr std::size_t kBigFontCountOffset = 27;
constexpr std::size_t kBigFontRangeCountOffset = 29;
constexpr std::size_t kBigFontRangesOffset = 31;
// Two bytes of code, two of length and four of file offset.
constexpr std::size_t kBigFontEntrySize = 8;
constexpr std::size_t kShapesCountOffset = 28;
constexpr std::size_t kShapesIndexOffset = 30;
// Two bytes of code and two of length. There is no offset: the shapes follow the index in the same
// order.
constexpr std::size_t kShapesEntrySize = 4;

// Counter-clockwise from +x. The larger component is 1 rather than the length of the vector, so
// two units in direction 1 move by (2, 1).
constexpr double kDirections[16][2] = {
    {1, 0},  {1, 0.5},  {1, 1},   {0.5, 1},   {0, 1},  {-0.5, 1},  {-1, 1}, {-1, 0.5},
    {-1, 0}, {-1, -0.5}, {-1, -1}, {-0.5, -1}, {0, -1}, {0.5, -1}, {1, -1}, {1, -0.5},
};

// Heights above 128 are stored plus 128; others as decimal digits meant as hexadecimal ones.
std::int32_t decodeHeight(std::uint8_t value)
{
    if (value > 128)
        return value - 128;
    // Reads the decimal digits from the lowest up with weights 1, 16, 256: 21 becomes 1 + 2 * 16 =
    // 33, and 0 stays 0.
    std::int32_t result = 0;
    std::int32_t weight = 1;
    for (int rest = value; rest > 0; rest /= 10, weight *= 16)
        result += (rest % 10) * weight;
    return result;
}

bool kindWordIs(const std::uint8_t* start, std::size_t size, const char* word)
{
    const std::size_t length = std::strlen(word);
    if (size < kKindWordOffset + length)
        return false;
    for (std::size_t i = 0; i < length; ++i)
    {
        const char c = static_cast<char>(start[kKindWordOffset + i]);
        // Only the file's byte is lowered, so the word passed in must already be lower case.
        if (std::tolower(static_cast<unsigned char>(c)) != word[i])
            return false;
    }
    return true;
}

}  // namespace

// Executes one shape's byte code; every operand read is checked against the shape's end.
class CShxFont::Interpreter
{
public:
    Interpreter(CShxFont& font, IGlyphCallback& callback, const ByteCode& code, int depth)
        : font_(font), callback_(callback), at_(code.begin), end_(code.end), depth_(depth)
    {
    }

    // Ends at the last byte or at the first instruction that fails, either for lack of bytes or
    // because the budget is spent. Strokes sent so far remain with the callback.
    void Run()
    {
        while (at_ < end_ && step())
        {
        }
    }

private:
    bool readByte(std::uint8_t& value)
    {
        // Opcodes and operands both pass through here, so each byte costs one unit, also when a
        // subshape is run repeatedly.
        if (at_ >= end_ || !font_.spendWork(1))
            return false;
        value = *at_++;
        return true;
    }
    bool readSigned(int& value)
    {
        std::uint8_t byte = 0;
        if (!readByte(byte))
            return false;
        // The cast gives -128 to 127; byte 255 is -1.
        value = static_cast<std::int8_t>(byte);
        return true;
    }

    void begin()
    {
        // While drawing is suppressed the callback hears nothing, but the pen still moves.
        if (!font_.suppressDrawing_)
            callback_.BeginStroke();
    }
    void add(double x, double y)
    {
        if (!font_.suppressDrawing_)
            callback_.AddStrokePoint(x, y);
    }
    void end()
    {
        if (!font_.suppressDrawing_)
            callback_.EndStroke();
    }
    void restart(double x, double y)
    {
        // Ends the running stroke before it opens the next. Run neither opens the first stroke nor
        // ends the last, so the caller of DrawShape has to do both.
        end();
        begin();
        add(x, y);
    }

    void moveBy(double dx, double dy)
    {
        // Operands are in font units; the pen is in drawing units.
        font_.penX_ += dx * font_.scale_;
        font_.penY_ += dy * font_.scale_;
    }
    void drawTo()
    {
        // With the pen up the target starts a new stroke, so no line joins it to the point before.
        if (font_.penDown_)
            add(font_.penX_, font_.penY_);
        else
            restart(font_.penX_, font_.penY_);
    }

    // Draws a half circle in 12 chords, so an octant takes 3. The arc is a stroke of its own and
    // does not move the pen; callers do that themselves. The angles are in radians, and a negative
    // sweep runs clockwise.
    void drawArc(double cx, double cy, double r, double a0, double sweep)
    {
        // The allowance absorbs rounding (bulge sweeps are single precision), so a half circle keeps 12 segments.
        const int segments = static_cast<int>(std::ceil(std::fabs(sweep) * 12.0 / kPi - 1e-6));
        restart(cx + r * std::cos(a0), cy + r * std::sin(a0));
        for (int i = 1; i <= segments; ++i)
        {
            const double a = a0 + sweep * i / segments;
            add(cx + r * std::cos(a), cy + r * std::sin(a));
        }
    }

    // Octant and fractional arcs start at the pen; `a0` and `end` in radians.
    void arcFromPen(double radius, double a0, double sweep)
    {
        const double r = radius * font_.scale_;
        // The centre is placed so that the angle a0 falls on the pen. With the pen at (5, 0), r =
        // 2 and a0 = 0 it is (3, 0), and a half circle leaves the pen at (1, 0).
        const double cx = font_.penX_ - r * std::cos(a0);
        const double cy = font_.penY_ - r * std::sin(a0);
        font_.penX_ = cx + r * std::cos(a0 + sweep);
        font_.penY_ = cy + r * std::sin(a0 + sweep);
        drawArc(cx, cy, r, a0, sweep);
    }

    bool octantArc()
    {
        std::uint8_t radius = 0;
        std::uint8_t spec = 0;
        if (!readByte(radius) || !readByte(spec))
            return false;
        // The byte packs direction, start octant and octant count. 0x92 has the top bit set, start
        // 1 and count 2: from 45 degrees, 90 degrees clockwise. A count of 0 means the full
        // circle.
        const int start = (spec >> 4) & 7;
        int count = spec & 7;
        if (spec & 0x80)
            count = -count;
        const double sweep = count == 0 ? 2.0 * kPi : count * kOctant;
        arcFromPen(radius, start * kOctant, sweep);
        return true;
    }

    bool fractionalArc()
    {
        std::uint8_t startOffset = 0, endOffset = 0, radiusHigh = 0, radiusLow = 0, spec = 0;
        if (!readByte(startOffset) || !readByte(endOffset) || !readByte(radiusHigh) || !readByte(radiusLow) ||
            !readByte(spec))
            return false;
        const int start = (spec >> 4) & 7;
        int count = spec & 7;
        // Here too 0 stands for the full circle, given as 8 octants.
        if (count == 0)
            count = 8;
        const double sign = (spec & 0x80) ? -1.0 : 1.0;
        // The offsets are fractions of an octant in 256ths, taken in the direction of the sweep.
        const double startOctants = sign * startOffset / 256.0 + start;
        // A nonzero end offset means that the last octant is only partly used, hence count - 1.
        // Offsets 64 and 128 with count 2 start at 0.25 and sweep 0.25 + 1 = 1.25 octants, ending
        // at 1.5. With end offset 0 the sweep is -0.25 + 2 = 1.75, ending at 2.
        const double sweepOctants =
            ((endOffset - startOffset) / 256.0 + (endOffset != 0 ? count - 1 : count)) * sign;
        // The high byte of the radius comes first: bytes 1 and 44 give 300.
        arcFromPen(radiusHigh * 256.0 + radiusLow, startOctants * kOctant, sweepOctants * kOctant);
        return true;
    }

    // One displacement of codes 8 and 9; `pairEnd` is set for a (0, 0) pair.
    bool displacement(bool& pairEnd)
    {
        int dx = 0, dy = 0;
        if (!readSigned(dx) || !readSigned(dy))
            return false;
        pairEnd = dx == 0 && dy == 0;
        moveBy(dx, dy);
        // A (0, 0) pair only ends a list and must not add a point.
        if (!pairEnd)
            drawTo();
        return true;
    }

    bool bulgeArc(bool& pairEnd)
    {
        int dx = 0, dy = 0;
        if (!readSigned(dx) || !readSigned(dy))
            return false;
        pairEnd = dx == 0 && dy == 0;
        // The closing pair carries no bulge byte. Reading one here would take the next
        // instruction's first byte.
        if (pairEnd)
            return true;
        // Kept because moveBy overwrites the pen, and the arc needs both ends of the chord.
        const double oldX = font_.penX_;
        const double oldY = font_.penY_;
        moveBy(dx, dy);
        int bulge = 0;
        if (!readSigned(bulge))
            return false;
        const double sx = font_.penX_ - oldX;
        const double sy = font_.penY_ - oldY;
        const double chord = std::hypot(sx, sy);
        // The height of the arc above its chord. A bulge of 127 gives half the chord, which is a
        // half circle.
        const double h = bulge * (chord / 2.0) / 127.0;
        // A flat or tiny arc becomes a straight line. This also keeps a chord of zero out of the
        // divisions below.
        if (h == 0.0 || (std::fabs(sx) <= 0.001 && std::fabs(sy) <= 0.001))
        {
            add(font_.penX_, font_.penY_);
            return true;
        }
        // Radius from chord and height: chord 2 and height 1 give 4 / 8 + 1 / 2 = 1.
        const double radius = chord * chord / (8.0 * std::fabs(h)) + std::fabs(h) / 2.0;
        // The signed distance of the centre from the middle of the chord, per unit of chord. A
        // positive bulge puts the centre to the left of the direction of travel, a negative one to
        // the right; for a half circle it is 0.
        const double k = (h > 0 ? h - radius : radius + h) / chord;
        const double cx = (oldX + font_.penX_) / 2.0 + k * sy;
        const double cy = (oldY + font_.penY_) / 2.0 - k * sx;
        const double a0 = std::atan2(static_cast<float>(oldY - cy), static_cast<float>(oldX - cx));
        // Rounding can lift the ratio just above 1, where asin would return NaN, so it is capped.
        double sweep = static_cast<float>(2.0 * std::asin(std::min(1.0, (chord / 2.0) / radius)));
        if (bulge < 0)
            sweep = -sweep;
        drawArc(cx, cy, radius, static_cast<float>(a0), sweep);
        return true;
    }

    bool subshape()
    {
        std::uint32_t code = 0;
        std::uint8_t low = 0;
        if (!readByte(low))
            return false;
        code = low;
        // Unicode fonts name a subshape with two bytes, low byte first; the other kinds use one.
        if (font_.kind_ == kUnicodeFont)
        {
            std::uint8_t high = 0;
            if (!readByte(high))
                return false;
            code |= std::uint32_t{high} << 8;
        }
        const double scale = font_.scale_;
        // The subshape continues from the current pen and leaves it where it ends. A code that is
        // not found or is nested too deep draws nothing, and this shape goes on.
        font_.runShape(callback_, code, depth_ + 1);
        font_.scale_ = scale;
        return true;
    }

    // Code 14: the next instruction moves nothing and draws nothing.
    bool skipNext()
    {
        const double x = font_.penX_;
        const double y = font_.penY_;
        const bool down = font_.penDown_;
        // The old value is saved, not assumed false, because a skip may itself run within a
        // skipped instruction or subshape.
        const bool suppressed = font_.suppressDrawing_;
        font_.suppressDrawing_ = true;
        // The instruction is really executed, since only that tells how many operand bytes it has.
        // Code 14 as the last byte of a shape is no error.
        const bool ok = at_ >= end_ || step();
        font_.suppressDrawing_ = suppressed;
        font_.penX_ = x;
        font_.penY_ = y;
        font_.penDown_ = down;
        return ok;
    }

    // False when the shape's bytes end inside an instruction.
    bool step()
    {
        std::uint8_t code = 0;
        if (!readByte(code))
            return false;
        if (code >= 16)
        {
            // The high half of the byte is the length, the low half the direction: 0x34 moves 3
            // units straight up.
            const double length = code >> 4;
            const auto& d = kDirections[code & 15];
            moveBy(length * d[0], length * d[1]);
            drawTo();
            return true;
        }
        std::uint8_t skipped = 0;
        bool pairEnd = false;
        switch (code)
        {
        case 1:
            font_.penDown_ = true;
            return true;
        case 2:
            font_.penDown_ = false;
            return true;
        case 3:
        case 4:
            // The operand is read and dropped so that the next byte is taken as an instruction;
            // the scale stays as it is.
            return readByte(skipped);
        case 5:
            // x goes in first, so code 6 takes y out first.
            font_.stack_.push_back(font_.penX_);
            font_.stack_.push_back(font_.penY_);
            return true;
        case 6:
            // A pop without a matching push is ignored. Otherwise a new stroke begins at the
            // restored point, so no line is drawn back to it.
            if (font_.stack_.size() >= 2)
            {
                font_.penY_ = font_.stack_.back();
                font_.stack_.pop_back();
                font_.penX_ = font_.stack_.back();
                font_.stack_.pop_back();
                restart(font_.penX_, font_.penY_);
            }
            return true;
        case 7:
            return subshape();
        case 8:
            return displacement(pairEnd);
        case 9:
            // Ends at the (0, 0) pair. Without one it ends when the bytes or the budget run out,
            // since each round reads at least two bytes.
            do
            {
                if (!displacement(pairEnd))
                    return false;
            } while (!pairEnd);
            return true;
        case 10:
            return octantArc();
        case 11:
            return fractionalArc();
        case 12:
            return bulgeArc(pairEnd);
        case 13:
            do
            {
                if (!bulgeArc(pairEnd))
                    return false;
            } while (!pairEnd);
            return true;
        case 14:
            return skipNext();
        // A zero doesn't stop the shape; its end comes from the length in the index.
        default:  // 0 and 15
            return true;
        }
    }

    CShxFont& font_;
    IGlyphCallback& callback_;
    const std::uint8_t* at_;
    const std::uint8_t* end_;
    int depth_;
};

CShxFont::~CShxFont()
{
    release();
}

void CShxFont::release()
{
    // The name is set only while the cache holds the file for this font, so each successful Open
    // is matched by one Release.
    if (!fileName_.empty())
        ShxFileCache::Release(fileName_);
    fileName_.clear();
    start_ = nullptr;
    end_ = nullptr;
}

void CShxFont::Load(const std::string& path)
{
    // Comes first because the pointers into the old mapping are no longer valid once it is given
    // back; the table pointer is cleared below for the same reason.
    release();
    height_ = 1.0;
    scale_ = 1.0;
    below_ = 0;
    above_ = 0;
    penDown_ = true;
    penX_ = 0.0;
    penY_ = 0.0;
    stack_.clear();
    ranges_.clear();
    table_ = nullptr;
    shapeCount_ = 0;
    kind_ = kNone;
    if (path.empty())
        return;
    // If the file can't be opened, or its kind word is unknown, the font stays kNone without a
    // table and DrawShape draws nothing.
    const ShxMappedFile* file = ShxFileCache::Open(path);
    if (!file)
        return;
    fileName_ = path;
    start_ = file->begin;
    end_ = file->end;
    if (kindWordIs(start_, fileSize(), "unifont"))
        readUnicodeHeader();
    else if (kindWordIs(start_, fileSize(), "bigfont"))
        readBigFontHeader();
    else if (kindWordIs(start_, fileSize(), "shapes"))
        readShapesHeader();
}

std::uint16_t CShxFont::readU16(std::size_t offset) const
{
    // Reads past the end give 0, so header code can read a field first and judge the result later.
    // The low byte comes first.
    if (offset + 2 > fileSize())
        return 0;
    return static_cast<std::uint16_t>(start_[offset] | (start_[offset + 1] << 8));
}

std::uint32_t CShxFont::readU32(std::size_t offset) const
{
    if (offset + 4 > fileSize())
        return 0;
    return std::uint32_t{start_[offset]} | (std::uint32_t{start_[offset + 1]} << 8) |
           (std::uint32_t{start_[offset + 2]} << 16) | (std::uint32_t{start_[offset + 3]} << 24);
}

void CShxFont::readUnicodeHeader()
{
    const std::size_t size = fileSize();
    if (size <= kUnicodeInfoOffset)
        return;
    const auto* nameEnd = static_cast<const std::uint8_t*>(
        std::memchr(start_ + kUnicodeInfoOffset, 0, size - kUnicodeInfoOffset));
    // The name is followed by above, below, modes, encoding, type and a zero.
    if (!nameEnd || static_cast<std::size_t>(end_ - nameEnd) < 7)
        return;
    above_ = decodeHeight(nameEnd[1]);
    below_ = decodeHeight(nameEnd[2]);
    // Not limited to the file size here, because the records vary in length; findShape stops at
    // the end of the file instead.
    shapeCount_ = readU16(kUnicodeCountOffset);
    table_ = nameEnd + 7;
    kind_ = kUnicodeFont;
}

void CShxFont::readBigFontHeader()
{
    const std::size_t size = fileSize();
    const std::size_t rangeCount = readU16(kBigFontRangeCountOffset);
    const std::size_t indexOffset = kBigFontRangesOffset + 4 * rangeCount;
    if (indexOffset > size)
        return;
    for (std::size_t i = 0; i < rangeCount; ++i)
    {
        const std::uint8_t* range = start_ + kBigFontRangesOffset + 4 * i;
        // A range takes four bytes, two numbers of two bytes; the low bytes are its first and last
        // lead byte.
        ranges_.emplace_back(range[0], range[2]);
    }
    // The count is cut to the entries that fit, so a search of the index stays inside the file.
    const std::size_t fitting = (size - indexOffset) / kBigFontEntrySize;
    shapeCount_ = static_cast<std::uint16_t>(std::min<std::size_t>(readU16(kBigFontCountOffset), fitting));
    table_ = start_ + indexOffset;
    // Set before the heights are read: a font without a usable first entry can still draw, and
    // above_ stays 0.
    kind_ = kBigFont;
    if (shapeCount_ == 0)
        return;
    const std::size_t count = readU16(indexOffset + 2);
    const std::size_t offset = readU32(indexOffset + 4);
    if (count < 4 || offset + count > size)
        return;
    const std::uint8_t* infoEnd = start_ + offset + count;
    // The first entry describes the font, with its heights in the last four bytes; if the first of
    // them is 0, the next one is used.
    above_ = decodeHeight(infoEnd[-4] != 0 ? infoEnd[-4] : infoEnd[-3]);
    below_ = 0;
}

void CShxFont::readShapesHeader()
{
    const std::size_t size = fileSize();
    if (size < kShapesIndexOffset)
        return;
    const std::size_t fitting = (size - kShapesIndexOffset) / kShapesEntrySize;
    shapeCount_ = static_cast<std::uint16_t>(std::min<std::size_t>(readU16(kShapesCountOffset), fitting));
    table_ = start_ + kShapesIndexOffset;
    // A first entry with code 0 describes the font. Without it the file is a plain collection of
    // shapes and gets the fixed height 4.
    if (shapeCount_ == 0 || readU16(kShapesIndexOffset) != 0)
    {
        kind_ = kShapeFile;
        above_ = 4;
        return;
    }
    kind_ = kShapeFont;
    // The data of the first shape starts right after the index.
    const std::size_t first = kShapesIndexOffset + kShapesEntrySize * shapeCount_;
    const std::size_t count = readU16(kShapesIndexOffset + 2);
    if (count < 4 || first + count > size)
        return;
    const std::uint8_t* infoEnd = start_ + first + count;
    above_ = decodeHeight(infoEnd[-4]);
    below_ = decodeHeight(infoEnd[-3]);
    if (above_ == 0)
        above_ = below_;
}

bool CShxFont::shapeBytes(std::size_t offset, std::size_t count, ByteCode& shape) const
{
    // Compares by subtraction after checking the offset, so a huge offset plus count can't wrap
    // round and pass.
    if (offset > fileSize() || count > fileSize() - offset)
        return false;
    const std::uint8_t* begin = start_ + offset;
    const std::uint8_t* end = begin + count;
    const auto* nameEnd = static_cast<const std::uint8_t*>(std::memchr(begin, 0, count));
    // The shape's name and its closing zero come before the byte code. Without a zero the code is
    // empty.
    shape.begin = nameEnd ? nameEnd + 1 : end;
    shape.end = end;
    return true;
}

// Searches in file order and returns the first match. `searched` counts the entries passed over,
// which runShape charges to the budget.
bool CShxFont::findShape(std::uint32_t code, ByteCode& shape, std::size_t& searched) const
{
    if (!table_)
        return false;
    const std::size_t tableOffset = static_cast<std::size_t>(table_ - start_);
    switch (kind_)
    {
    case kShapeFont:
    case kShapeFile:
    {
        std::size_t offset = tableOffset + kShapesEntrySize * shapeCount_;
        for (std::size_t i = 0; i < shapeCount_; ++i, ++searched)
        {
            const std::size_t entry = tableOffset + kShapesEntrySize * i;
            const std::size_t count = readU16(entry + 2);
            if (readU16(entry) == code)
                return shapeBytes(offset, count, shape);
            // The position is the sum of the lengths before it: after shapes of 20 and 30 bytes
            // the third starts 50 bytes into the data.
            offset += count;
        }
        return false;
    }
    case kUnicodeFont:
    {
        std::size_t record = tableOffset;
        for (std::size_t i = 0; i < shapeCount_ && record + 4 <= fileSize(); ++i, ++searched)
        {
            const std::size_t count = readU16(record + 2);
            if (readU16(record) == code)
                return shapeBytes(record + 4, count, shape);
            // Index and data are interleaved here: a record is four bytes of head followed by its
            // shape, so one is found only by stepping over those before it.
            record += 4 + count;
        }
        return false;
    }
    case kBigFont:
        for (std::size_t i = 0; i < shapeCount_; ++i, ++searched)
        {
            const std::size_t entry = tableOffset + kBigFontEntrySize * i;
            if (readU16(entry) == code)
                return shapeBytes(readU32(entry + 4), readU16(entry + 2), shape);
        }
        return false;
    default:
        return false;
    }
}

void CShxFont::runShape(IGlyphCallback& callback, std::uint32_t code, int depth)
{
    if (depth > kMaxSubshapeDepth)
        return;
    ByteCode shape;
    std::size_t searched = 0;
    const bool found = findShape(code, shape, searched);
    // The search is paid for even when it finds nothing; otherwise repeated calls for an absent
    // subshape would cost almost nothing.
    if (!spendWork(searched) || !found)
        return;
    // A shape starts with the pen down, whatever the calling shape had set.
    penDown_ = true;
    Interpreter(*this, callback, shape, depth).Run();
}

bool CShxFont::spendWork(std::size_t units)
{
    if (units > workLeft_)
    {
        // The rest is dropped as well, so later and cheaper requests fail too and the character
        // ends.
        workLeft_ = 0;
        return false;
    }
    workLeft_ -= units;
    return true;
}

void CShxFont::DrawShape(IGlyphCallback& callback, std::uint32_t code)
{
    // Renewed for each character and shared by its subshapes. The pen is not reset, so the next
    // character starts where this one ended unless SetPen is called.
    workLeft_ = kGlyphBaseWork + kGlyphWorkPerFileByte * fileSize();
    runShape(callback, code, 0);
}

bool CShxFont::IsLeadByte(std::uint8_t byte) const
{
    // Both limits belong to the range. Only big fonts fill the list, so other kinds return false.
    return std::any_of(ranges_.begin(), ranges_.end(),
                       [byte](const auto& range) { return byte >= range.first && byte <= range.second; });
}

void CShxFont::UpdateScale()
{
    // Makes the above_ part of a character as tall as height_: 2.5 over 10 units gives 0.25.
    // Without a known height the division is avoided and height_ itself is the scale.
    scale_ = above_ > 0 ? height_ / above_ : height_;
}

// Takes drawing units, not font units, and reports nothing to the callback.
void CShxFont::SetPen(double x, double y)
{
    penX_ = x;
    penY_ = y;
}

}  // namespace ZKSmartTool

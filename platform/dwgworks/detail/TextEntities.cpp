// Single-line texts, attributes and multi-line texts.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/dwgworks/detail/EntityBuilders.h"
#include "platform/dwgworks/detail/JsonFields.h"
#include "platform/dwgworks/detail/MTextFormat.h"

namespace DwgWorks::detail {
namespace {

// These are bits: a generationFlag of 6 mirrors in both directions.
constexpr int mirroredInX = 2;  // text generation flags
constexpr int mirroredInY = 4;
constexpr int invisibleAttribute = 1;  // attribute flags
// MTEXT lines lie 5/3 of the text height apart at line spacing 1.
constexpr double lineAdvance = 5.0 / 3.0;

// The font is taken by value because it is lowercased in place. "Arial.TTF" counts as TrueType; a
// bare ".ttf" does not, since the name must be longer than its extension.
bool isTrueTypeFile(std::string font)
{
    // The unsigned char parameter matters: tolower is undefined for the negative values that
    // non-ASCII bytes can have as plain char.
    std::transform(font.begin(), font.end(), font.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* extension : {".ttf", ".ttc", ".otf"}) {
        const std::size_t length = std::char_traits<char>::length(extension);
        if (font.size() > length && font.compare(font.size() - length, length, extension) == 0) return true;
    }
    return false;
}

// The font file of the style when it is a TrueType font, else empty.
std::wstring trueTypeFontOf(const Json& entity, const Drawing& drawing)
{
    const auto style = drawing.styles.find(text(entity, "styleName"));
    if (style == drawing.styles.end() || !isTrueTypeFile(style->second.font)) return {};
    return wideText(style->second.font);
}

// inOcs chooses the matrix: buildText passes points in the object coordinate system, buildMText
// points already in world coordinates.
void addText(const EntityFrame& frame, CDwgAttr attr, const Point3& at, const std::wstring& content, double height,
             bool inOcs, Elements& out)
{
    const DwgMatrix matrix = toDwgMatrix(inOcs ? frame.ocs : frame.world);
    // Counts the element and its characters with the terminating null. It is worked out here
    // because frame.Add takes the size along with the element.
    const std::size_t bytes =
        allocated(sizeof(CDwgTextElement)) + allocated((content.size() + 1) * sizeof(wchar_t));
    frame.Add(std::make_unique<CDwgTextElement>(std::move(attr), matrix, toDwgPoint(at), content, height), bytes, out);
}

}  // namespace

void buildText(const Json& entity, const EntityFrame& frame, const Drawing& drawing, Elements& out)
{
    // The flag is looked at for ATTRIB only; other types are built whatever their flags say.
    if (text(entity, "type") == "ATTRIB" && (integer(entity, "flags") & invisibleAttribute)) return;
    // A copy, because the frame is const and its attributes must not pick up those of this text.
    CDwgAttr attr = frame.attr;
    attr.Set(RotationAngleKey, decimalText(number(entity, "rotation")));
    const int generation = integer(entity, "generationFlag");
    if (generation & mirroredInX) attr.Set(MirrorXKey, L"1");
    if (generation & mirroredInY) attr.Set(MirrorYKey, L"1");
    const double widthFactor = number(entity, "xScale");
    // A missing, zero or negative xScale sets no width factor at all.
    if (widthFactor > 0) attr.Set(TextWidthFactorKey, decimalText(widthFactor));
    const std::wstring font = trueTypeFontOf(entity, drawing);
    if (!font.empty()) attr.Set(TextFontKey, font);
    const Point3 start = point(entity, "startPoint");
    // The z of the start point is not used: the height above the plane comes from "elevation".
    addText(frame, std::move(attr), {start.x, start.y, number(entity, "elevation")}, wideText(text(entity, "text")),
            number(entity, "textHeight"), true, out);
}

// MTEXT positions and directions are world coordinates. Each line is a text of
// its own, the first at the insertion point (taken as top left), the others
// moved down along the text's own y axis.
void buildMText(const Json& entity, const EntityFrame& frame, const Drawing& drawing, Elements& out)
{
    const MTextContent content = plainMText(wideText(text(entity, "text")));
    const Point3 direction = point(entity, "direction");
    // The direction takes precedence, and "rotation" is used only when its x and y are both 0. A
    // direction of (0, 1) gives pi / 2.
    const double rotation = direction.x == 0 && direction.y == 0 ? number(entity, "rotation")
                                                                  : std::atan2(direction.y, direction.x);
    const double height = number(entity, "textHeight");
    // A spacing that is missing, zero or negative counts as 1; otherwise lines could fall on each
    // other or run upwards.
    const double spacing = number(entity, "lineSpacing", 1) > 0 ? number(entity, "lineSpacing", 1) : 1;
    const Point3 origin = point(entity, "insertionPoint");
    // A font switch in the text overrides the style. After an SHX switch no font is set, even when
    // the style names a TrueType file.
    const std::wstring font = !content.trueTypeFont.empty() ? content.trueTypeFont
                              : content.shxFont            ? std::wstring()
                                                           : trueTypeFontOf(entity, drawing);
    for (std::size_t k = 0; k < content.lines.size(); ++k) {
        // An empty line makes no element, but k still counts it, so the lines below keep their
        // distance.
        if (content.lines[k].empty()) continue;
        CDwgAttr attr = frame.attr;
        attr.Set(RotationAngleKey, decimalText(rotation));
        if (!font.empty()) attr.Set(TextFontKey, font);
        // With height 3 and spacing 1 the third line (k = 2) lies 2 * 5/3 * 3 = 10 down: at
        // rotation 0 that is y - 10, at pi / 2 it is x + 10.
        const double down = static_cast<double>(k) * lineAdvance * height * spacing;
        const Point3 at = {origin.x + down * std::sin(rotation), origin.y - down * std::cos(rotation), origin.z};
        addText(frame, std::move(attr), at, content.lines[k], height, false, out);
    }
}

}  // namespace DwgWorks::detail

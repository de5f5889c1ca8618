/*
 * Converts text along two separate paths. For SHX fonts, the font pair sends pen strokes to a
 * callback whose segments are appended to the output. For FreeType fonts, each glyph outline is
 * flattened into contours, tessellated once at the pen origin and cached, then copied to its place
 * in the line. InitFreeType has to succeed before CvtTextToTriangles produces anything, and the
 * size set on the face there is the one buildGlyph loads at.
 */
#include "core/tool/geometry/text/CZKTLTextDeal.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

#include "core/tool/geometry/text/CGlyphCallbackImpl.h"
#include "core/tool/geometry/text/detail/GlyphTessellator.h"
#include "platform/geomodel/CZKIMStringAlgorithm.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace ZKSmartTool {
namespace {

using ZKIM::ALGORITHM::CZKIMStringAlgorithm;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

constexpr FT_UInt kDotsPerInch = 96;
// Curves are sampled at t = 0, 0.2, ..., 1.
constexpr int kCurveSteps = 5;

struct OutlineState
{
    std::vector<detail::Contour> contours;
    FT_Vector current{0, 0};
};

// Casting to long drops the fraction toward zero, so contours hold whole outline units. A contour
// is opened here if no move has started one.
void addPoint(OutlineState& state, double x, double y)
{
    if (state.contours.empty())
        state.contours.emplace_back();
    state.contours.back().push_back({static_cast<long>(x), static_cast<long>(y)});
}

// Each move starts a new contour. Returning 0 lets FT_Outline_Decompose go on; another value would
// abort it.
int onMoveTo(const FT_Vector* to, void* user)
{
    auto* state = static_cast<OutlineState*>(user);
    state->contours.emplace_back();
    addPoint(*state, to->x, to->y);
    state->current = *to;
    return 0;
}

int onLineTo(const FT_Vector* to, void* user)
{
    auto* state = static_cast<OutlineState*>(user);
    addPoint(*state, to->x, to->y);
    state->current = *to;
    return 0;
}

int onConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto* state = static_cast<OutlineState*>(user);
    const FT_Vector from = state->current;
    // Step 0 adds the current point again, so it appears twice in a row in the contour. From (0,0)
    // with control (10,20) to (30,0), t = 0.2 gives (4.4, 6.4), stored as (4, 6).
    for (int i = 0; i <= kCurveSteps; ++i)
    {
        const double t = static_cast<double>(i) / kCurveSteps;
        const double u = 1.0 - t;
        addPoint(*state, 2 * control->x * u * t + u * u * from.x + t * t * to->x,
                 2 * control->y * u * t + u * u * from.y + t * t * to->y);
    }
    state->current = *to;
    return 0;
}

int onCubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user)
{
    auto* state = static_cast<OutlineState*>(user);
    const FT_Vector from = state->current;
    for (int i = 0; i <= kCurveSteps; ++i)
    {
        const double t = static_cast<double>(i) / kCurveSteps;
        const double u = 1.0 - t;
        addPoint(*state,
                 u * u * u * from.x + 3 * u * u * t * control1->x + 3 * u * t * t * control2->x + t * t * t * to->x,
                 u * u * u * from.y + 3 * u * u * t * control1->y + 3 * u * t * t * control2->y + t * t * t * to->y);
    }
    state->current = *to;
    return 0;
}

}  // namespace

void CZKTLTextDeal::LibraryDeleter::operator()(FT_LibraryRec_* library) const
{
    FT_Done_FreeType(library);
}

void CZKTLTextDeal::FaceDeleter::operator()(FT_FaceRec_* face) const
{
    FT_Done_Face(face);
}

CZKTLTextDeal::CZKTLTextDeal() = default;

// The face is declared after the library, so it is released first.
CZKTLTextDeal::~CZKTLTextDeal() = default;

bool CZKTLTextDeal::InitShx(const std::wstring& normalPath, const std::wstring& bigPath)
{
    shx_.normal.Load(CZKIMStringAlgorithm::UnicodeToAnsi(normalPath));
    shx_.big.Load(CZKIMStringAlgorithm::UnicodeToAnsi(bigPath));
    return true;
}

void CZKTLTextDeal::CvtTextToLines(const std::wstring& text, double height,
                                   std::vector<ZKIM::GeometryPrimitiveResource::CZKIMLineSegment>& out)
{
    // The height must be set before drawing, since DrawText derives the scale from it at its
    // start. The sign is dropped, so -5 draws like 5.
    shx_.normal.SetHeight(std::fabs(height));
    shx_.big.SetHeight(std::fabs(height));
    CGlyphCallbackImpl callback;
    shx_.DrawWideText(callback, text, 0.0, 0.0);
    out.insert(out.end(), callback.segments.begin(), callback.segments.end());
}

bool CZKTLTextDeal::InitFreeType(const std::wstring& fontPath)
{
    // The face goes before its library: FT_Done_FreeType also destroys the library's faces, so a
    // later FT_Done_Face would act on freed memory.
    face_.reset();
    library_.reset();
    fontPath_.clear();
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    library_.reset(library);
    std::string path = CZKIMStringAlgorithm::UnicodeToAnsi(fontPath);
    std::replace(path.begin(), path.end(), '\\', '/');
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0)
    {
        library_.reset();
        return false;
    }
    face_.reset(face);
    // The path is part of each cache key, so glyphs of an earlier font can stay cached without
    // being mistaken for this font's.
    fontPath_ = path;
    return true;
}

bool CZKTLTextDeal::buildGlyph(std::uint32_t code, Glyph& glyph)
{
    if (FT_Load_Char(face_.get(), code, FT_LOAD_DEFAULT) != 0)
        return false;
    FT_GlyphSlot slot = face_->glyph;
    // A glyph delivered as a bitmap has no outline to flatten and counts as a failure.
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    // Zeroing also sets shift and delta to 0, so the callbacks receive the outline's coordinates
    // unchanged.
    FT_Outline_Funcs funcs{};
    funcs.move_to = onMoveTo;
    funcs.line_to = onLineTo;
    funcs.conic_to = onConicTo;
    funcs.cubic_to = onCubicTo;
    OutlineState state;
    if (FT_Outline_Decompose(&slot->outline, &funcs, &state) != 0)
        return false;
    // An outline without contours, such as a space, skips tessellation and succeeds with no
    // triangles.
    if (!state.contours.empty() && !detail::TessellateContours(state.contours, glyph.triangles))
        return false;
    glyph.advance = static_cast<double>(slot->metrics.horiAdvance);
    return true;
}

void CZKTLTextDeal::CvtTextToTriangles(const std::wstring& text, double width, double height,
                                       ZKSmartZkg::SZKLGZkgGeoTrangle& out)
{
    if (!library_ || !face_)
        return;
    // Fractions are cut off before the size is used or becomes part of the key, so 768.2 and 768.9
    // share cached glyphs. A size of 768 is 12 points, which is 16 pixels per em at 96 dpi, or
    // 1024 output units.
    const auto w = static_cast<std::int32_t>(width);
    const auto h = static_cast<std::int32_t>(height);
    if (FT_Set_Char_Size(face_.get(), w, h, kDotsPerInch, kDotsPerInch) != 0)
        return;
    double penX = 0.0;
    for (wchar_t c : text)
    {
        if (c == L'\0')
            break;
        const GlyphKey key{fontPath_, static_cast<std::uint32_t>(c), w, h};
        auto it = glyphCache_.find(key);
        if (it == glyphCache_.end())
        {
            Glyph glyph;
            // Glyphs already appended stay in the output, and the failure is not cached, so a
            // later call tries this character again.
            if (!buildGlyph(static_cast<std::uint32_t>(c), glyph))
                return;
            it = glyphCache_.emplace(key, std::move(glyph)).first;
        }
        if (!it->second.triangles.IsEmpty())
        {
            // The copy is moved rather than the cached glyph, which must stay at the origin for
            // its next use.
            ZKSmartZkg::SZKLGZkgGeoTrangle placed = it->second.triangles;
            placed.Transform(ZKIM::GeometryPrimitiveResource::translate_transf(CZKIMVector(penX, 0.0, 0.0)));
            out.Append(placed);
        }
        penX += it->second.advance;
    }
}

}  // namespace ZKSmartTool

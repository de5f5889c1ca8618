#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/tool/geometry/text/CShxFontPair.h"
#include "platform/geomodel/CZKIMLineSegment.h"
#include "platform/zkg/SZKLGZkgGeoTrangle.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace ZKSmartTool {

// Turns one line of text (from the origin along +x) into line segments drawn
// with SHX fonts, or into triangles filling the glyphs of a TrueType font.
class CZKTLTextDeal
{
public:
    CZKTLTextDeal();
    ~CZKTLTextDeal();
    CZKTLTextDeal(const CZKTLTextDeal&) = delete;
    CZKTLTextDeal& operator=(const CZKTLTextDeal&) = delete;

    // Loads the normal and the big SHX font; always true (a missing font draws nothing).
    bool InitShx(const std::wstring& normalPath, const std::wstring& bigPath);
    // Appends the strokes of the text at |height|, in the fonts' drawing units.
    void CvtTextToLines(const std::wstring& text, double height, std::vector<ZKIM::GeometryPrimitiveResource::CZKIMLineSegment>& out);

    // Opens face 0 of a font file; false, leaving no face, when that fails.
    bool InitFreeType(const std::wstring& fontPath);
    // Appends the glyph triangles of the text, sized width x height in 1/64 point
    // at 96 dpi; coordinates in 1/64 pixel, z = 0. Stops at a glyph that cannot be
    // loaded or tessellated; glyphs without outline (spaces) only advance the pen.
    void CvtTextToTriangles(const std::wstring& text, double width, double height, ZKSmartZkg::SZKLGZkgGeoTrangle& out);

private:
    struct LibraryDeleter
    {
        void operator()(FT_LibraryRec_* library) const;
    };
    struct FaceDeleter
    {
        void operator()(FT_FaceRec_* face) const;
    };
    struct Glyph
    {
        ZKSmartZkg::SZKLGZkgGeoTrangle triangles;  // at the pen origin
        double advance = 0.0;
    };
    // Font file, character code, width, height.
    using GlyphKey = std::tuple<std::string, std::uint32_t, std::int32_t, std::int32_t>;

    // Loads and tessellates a glyph of the current size; false when it cannot be done.
    bool buildGlyph(std::uint32_t code, Glyph& glyph);

    CShxFontPair shx_;
    std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library_;
    std::unique_ptr<FT_FaceRec_, FaceDeleter> face_;
    std::string fontPath_;
    std::map<GlyphKey, Glyph> glyphCache_;
};

}  // namespace ZKSmartTool

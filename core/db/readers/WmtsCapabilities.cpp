/*
 * Reads the options from a WMTS map URL and uses them to pick a layer and its tile matrix set out
 * of the capabilities document. ReadWmtsCapabilities() goes from the layer to its link, the
 * limits, the matrix set, the coordinate system and the extent, and fills the levels last, because
 * their corners depend on the system found before. Each missing piece ends the reading with an
 * error. LeadingInt() and LeadingDouble() turn the document's texts into numbers, with 0 for a
 * text that has none.
 */
#include "core/db/readers/WmtsCapabilities.h"

#include <charconv>
#include <climits>
#include <cwctype>
#include <map>
#include <utility>
#include <vector>

#include "core/tool/gis/CZKTLGdalCvtCoord.h"
#include "core/tool/gis/CZKTLGdalCvtCoordFromWGS84.h"
#include "core/tool/gis/GdalLibrary.h"
#include "core/tool/util/CZKTLRestServ.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartUnigine::CZKUNXml;

namespace {

// Geographic codes read as the equirectangular system; 84 (CRS84) lists longitude first.
constexpr std::int32_t kCrs84 = 84;

std::size_t SkipSpaces(const std::wstring& text)
{
    std::size_t at = 0;
    while (at < text.size() && std::iswspace(text[at]))
        ++at;
    return at;
}

// The first child of that name whose child "ows:Identifier" reads identifier.
CZKUNXml ChildByIdentifier(const CZKUNXml& parent, const wchar_t* name, const wchar_t* identifierTag,
                           const std::wstring& identifier)
{
    std::vector<CZKUNXml> children;
    parent.GetChildAryByName(name, children);
    for (const CZKUNXml& child : children)
        if (child.GetChild(identifierTag).GetData() == identifier)
            return child;
    // Callers recognise a missing child by IsValid() being false.
    return CZKUNXml();
}

// The two first numbers of a corner text, x then y as written; false with fewer than two parts.
bool CornerNumbers(const CZKUNXml& corner, double& first, double& second)
{
    std::vector<std::wstring> parts;
    CZKTLStrTool::SplitStrToStrAry(corner.GetData(), parts, L" ");
    if (parts.size() < 2)
        return false;
    first = LeadingDouble(parts[0]);
    second = LeadingDouble(parts[1]);
    return true;
}

// The limits by matrix identifier. emplace keeps the first entry when an identifier comes twice,
// and a missing number reads as 0.
std::map<std::wstring, CZKIMBoundingBox> ReadLimits(const CZKUNXml& link)
{
    std::map<std::wstring, CZKIMBoundingBox> limits;
    std::vector<CZKUNXml> entries;
    link.GetChild(L"TileMatrixSetLimits").GetChildAryByName(L"TileMatrixLimits", entries);
    for (const CZKUNXml& entry : entries) {
        const auto number = [&entry](const wchar_t* name) { return double(LeadingInt(entry.GetChild(name).GetData())); };
        limits.emplace(entry.GetChild(L"TileMatrix").GetData(),
                       CZKIMBoundingBox(CZKIMPosition(number(L"MinTileCol"), number(L"MinTileRow"), 0),
                                        CZKIMPosition(number(L"MaxTileCol"), number(L"MaxTileRow"), 0)));
    }
    return limits;
}

// The extent in map coordinates; false without a usable box element.
bool ReadExtent(const CZKUNXml& layer, std::int32_t epsg, CZKIMBoundingBox& extent)
{
    ZKSmartTool::CZKTLGdalCvtCoordFromWGS84 converter;
    CZKUNXml box;
    bool convert = true;
    // The geographic system takes the WGS84 box and converts it. Other systems take their own
    // ows:BoundingBox unconverted and fall back to converting the WGS84 box only when that element
    // is absent.
    if (epsg == SZKDBTileMatrixSet::kGeographicEpsg) {
        if (!converter.ImportEPSG(epsg))
            return false;
        box = layer.GetChild(L"ows:WGS84BoundingBox");
    } else {
        box = layer.GetChild(L"ows:BoundingBox");
        convert = !box.IsValid();
        if (convert) {
            if (!converter.ImportEPSG(epsg))
                return false;
            box = layer.GetChild(L"ows:WGS84BoundingBox");
        }
    }
    if (!box.IsValid())
        return false;
    double lowX = 0, lowY = 0, highX = 0, highY = 0;
    if (!CornerNumbers(box.GetChild(L"ows:LowerCorner"), lowX, lowY) ||
        !CornerNumbers(box.GetChild(L"ows:UpperCorner"), highX, highY))
        return false;
    CZKIMPosition low(lowX, lowY, 0);
    CZKIMPosition high(highX, highY, 0);
    if (convert) {
        low = converter.CvtFromMapPt(low);
        high = converter.CvtFromMapPt(high);
    }
    // Starting from a fresh box keeps an extent of an earlier read out of the result.
    extent = CZKIMBoundingBox();
    extent.AddPosition(low);
    extent.AddPosition(high);
    return true;
}

// Corners are written in the axis order of the system: latitude or northing
// first where its authority says so, or where the system is not known.
bool ListsNorthFirst(std::int32_t crsCode)
{
    bool northFirst = true;
    // 84 is no EPSG code, so it is not looked up and the answer stays true; ReadWmtsCapabilities()
    // makes up for that with its exchange flag.
    if (crsCode != kCrs84)
        ZKSmartTool::CZKTLGdalCvtCoord::GetEpsgAxisOrder(crsCode, northFirst);
    return northFirst;
}

}  // namespace

int LeadingInt(const std::wstring& text)
{
    std::size_t at = SkipSpaces(text);
    bool negative = false;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-'))
        negative = text[at++] == L'-';
    long long value = 0;
    // Capping at INT_MAX + 1 in each step keeps a long run of digits from overflowing, yet lets
    // "-2147483648" come out exactly. The same digits without the sign are clamped to INT_MAX
    // below.
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at)
        value = std::min<long long>(value * 10 + (text[at] - L'0'), 1LL + INT_MAX);
    if (negative)
        value = -value;
    return int(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

double LeadingDouble(const std::wstring& text)
{
    std::size_t at = SkipSpaces(text);
    // std::from_chars does not accept a leading plus sign.
    if (at < text.size() && text[at] == L'+')
        ++at;
    std::string number;
    // The test for L'\0' is needed because wcschr also finds the terminator of its string. The
    // characters let through are plain ASCII, so the cast to char loses nothing.
    for (; at < text.size() && text[at] != L'\0' && std::wcschr(L"0123456789.eE+-", text[at]); ++at)
        number += char(text[at]);
    double value = 0.0;
    // Parsing stops at the longest valid number, so "12-3" gives 12. A number out of range sets
    // the error and becomes 0.
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    return error == std::errc() ? value : 0.0;
}

SZKDBWmtsOptions ReadWmtsOptions(const std::wstring& serverUrl)
{
    std::map<std::wstring, std::wstring> query;
    ZKSmartTool::CZKTLRestServ::GetUrlQuryMap(serverUrl, query, true);
    const auto value = [&query](const wchar_t* name) {
        const auto found = query.find(name);
        return found == query.end() ? std::wstring() : found->second;
    };
    SZKDBWmtsOptions options;
    options.format = value(L"format").find(L"png") == std::wstring::npos ? L"jpg" : L"png";
    options.layer = value(L"layer");
    options.tileMatrixSet = value(L"tilematrixset");
    // For these two flags the presence of the name is enough; the value is not looked at.
    options.localProj = query.count(L"localproj") != 0;
    options.cornerExchange = query.count(L"topleftcornerexchange") != 0;
    // An inch is 0.0254 metres, so a dpi of 96 gives a pixel of about 0.000265 m. Without the
    // option the text is empty, reads as 0 and leaves the default.
    const double dpi = LeadingDouble(value(L"dpi"));
    if (dpi > 0.0)
        options.pixelSize = 0.0254 / dpi;
    return options;
}

// Expects a new or cleared set: levels are written by index and older ones are not removed here,
// and with the local flag the EPSG code is left as it was.
SZKDBReadReport ReadWmtsCapabilities(const CZKUNXml& root, const SZKDBWmtsOptions& options, SZKDBTileMatrixSet& set)
{
    SZKDBReadReport report;
    set.format = options.format;
    set.localProj = options.localProj;
    const CZKUNXml contents = root.GetChild(L"Contents");
    const CZKUNXml layer = ChildByIdentifier(contents, L"Layer", L"ows:Identifier", options.layer);
    if (!layer.IsValid())
        return report.Fail(L"no layer \"" + options.layer + L"\"");
    // The link holds the identifier directly in its TileMatrixSet child, hence the other tag name.
    const CZKUNXml link = ChildByIdentifier(layer, L"TileMatrixSetLink", L"TileMatrixSet", options.tileMatrixSet);
    if (!link.IsValid())
        return report.Fail(L"the layer \"" + options.layer + L"\" has no tile matrix set \"" + options.tileMatrixSet +
                           L"\"");
    const std::map<std::wstring, CZKIMBoundingBox> limits = ReadLimits(link);
    const CZKUNXml tms = ChildByIdentifier(contents, L"TileMatrixSet", L"ows:Identifier", options.tileMatrixSet);
    if (!tms.IsValid())
        return report.Fail(L"no tile matrix set \"" + options.tileMatrixSet + L"\"");

    std::int32_t crsCode = 0;
    bool exchange = options.cornerExchange;
    if (!options.localProj) {
        const std::wstring crs = tms.GetChild(L"ows:SupportedCRS").GetData();
        // The code follows the last colon, so "urn:ogc:def:crs:EPSG::4326" gives 4326.
        const std::size_t colon = crs.rfind(L':');
        if (colon != std::wstring::npos) {
            const std::wstring code = crs.substr(colon + 1);
            // The OGC URN of CRS84 ends in its name rather than a number.
            crsCode = code == L"CRS84" ? kCrs84 : LeadingInt(code);
            // crsCode keeps the code as written because the axis order is asked by it, while
            // set.epsg folds the geographic codes into one. 4490 is stored as 32662 but still
            // looked up as 4490.
            set.epsg = crsCode;
            if (crsCode == 4326 || crsCode == 4490 || crsCode == kCrs84)
                set.epsg = SZKDBTileMatrixSet::kGeographicEpsg;
            if (crsCode == kCrs84)
                exchange = true;
        } else {
            report.Warn(L"no supported coordinate system; the map coordinates are taken as they are");
        }
    }
    // Only after the extent has failed is GDAL asked for, to tell a library that does not load
    // from a layer without a box.
    if (!ReadExtent(layer, set.epsg, set.extent)) {
        // The box is converted with GDAL.
        std::string unloaded;
        if (!ZKSmartTool::GdalLibrary(unloaded))
            return report.Fail(L"the GDAL library cannot be loaded: " + CZKTLStrTool::CvtUtf8ToWStr(unloaded));
        return report.Fail(L"the layer \"" + options.layer + L"\" has no usable bounding box");
    }

    std::vector<CZKUNXml> matrices;
    tms.GetChildAryByName(L"TileMatrix", matrices);
    if (matrices.empty())
        return report.Fail(L"the tile matrix set \"" + options.tileMatrixSet + L"\" has no tile matrix");
    const auto dimension = [](const CZKUNXml& matrix, const wchar_t* name) {
        return LeadingInt(matrix.GetChild(name).GetData());
    };
    // A one-tile top level is no level of its own.
    const std::size_t first =
        dimension(matrices[0], L"MatrixWidth") == 1 && dimension(matrices[0], L"MatrixHeight") == 1 ? 1 : 0;
    // One converter serves all levels. ReadExtent() has already imported the same code with
    // success, or this point would not be reached.
    ZKSmartTool::CZKTLGdalCvtCoordFromWGS84 geographic;
    if (set.epsg == SZKDBTileMatrixSet::kGeographicEpsg)
        geographic.ImportEPSG(set.epsg);
    const bool northFirst = set.epsg != 0 && ListsNorthFirst(crsCode);
    for (std::size_t i = first; i < matrices.size(); ++i) {
        const CZKUNXml& matrix = matrices[i];
        // With the default pixel of 0.00028 m a scale denominator of 2000 gives 0.56 and is kept,
        // while 1000 gives 0.28 and ends the loop. A missing denominator reads as 0 and ends it
        // too.
        const double resolution = LeadingDouble(matrix.GetChild(L"ScaleDenominator").GetData()) * options.pixelSize;
        // Finer than half a map unit: this and the later matrices are left out.
        if (resolution < 0.5) {
            report.Warn(std::to_wstring(matrices.size() - i) +
                        L" tile matrices finer than half a map unit are left out");
            break;
        }
        // Levels count from 0 even when the top matrix was skipped, so the second matrix is then
        // level 0.
        SZKDBTileMatrix& level = set.levels[std::uint32_t(i - first)];
        level.identifier = matrix.GetChild(L"ows:Identifier").GetData();
        level.resolution = resolution;
        double a = 0, b = 0;
        if (CornerNumbers(matrix.GetChild(L"TopLeftCorner"), a, b)) {
            // CRS84 writes "-180 90". ListsNorthFirst() answers true for it, which swaps to 90,
            // -180, and the exchange flag swaps back to -180, 90. A system that really lists north
            // first is swapped once, unless the URL asks for the exchange.
            if (northFirst)
                std::swap(a, b);
            if (set.epsg != 0 && exchange)
                std::swap(a, b);
            level.topLeft = CZKIMPosition(a, b, 0);
            // Converted only after the swaps, as the converter takes x before y.
            if (set.epsg == SZKDBTileMatrixSet::kGeographicEpsg)
                level.topLeft = geographic.CvtFromMapPt(level.topLeft);
        }
        level.tileHeight = dimension(matrix, L"TileHeight");
        level.tileWidth = dimension(matrix, L"TileWidth");
        const auto limit = limits.find(level.identifier);
        if (limit != limits.end()) {
            level.limits = limit->second;
            level.hasLimits = true;
        }
        if (!level.IsValid()) {
            // Copied first, because Clear() destroys the level that the text belongs to.
            const std::wstring identifier = level.identifier;
            set.Clear();
            return report.Fail(L"the tile matrix \"" + identifier + L"\" is not valid");
        }
    }
    // Reached when the only matrix is a one-tile top level or when the first one looked at is
    // already too fine; in the second case the warning stays beside the error.
    if (set.levels.empty())
        report.Fail(L"the tile matrix set \"" + options.tileMatrixSet + L"\" has no usable tile matrix");
    return report;
}

}  // namespace ZKSmartDB

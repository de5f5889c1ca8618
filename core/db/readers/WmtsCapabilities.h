#pragma once

// What a tile provider reads of a WMTS service: the options its map URL
// carries and, from the capabilities document, the tile matrix set of the
// chosen layer.
#include <string>

#include "core/db/readers/ReadResult.h"
#include "core/db/readers/SZKDBTileMatrixSet.h"
#include "core/engine/wrap/xml/CZKUNXml.h"

namespace ZKSmartDB {

struct SZKDBWmtsOptions
{
    // The screen pixel of the scale denominators, 0.28 mm unless "dpi" says otherwise.
    static constexpr double kDefaultDpi = 90.714;

    // "png" when the "format" value holds "png", else "jpg".
    std::wstring format;
    std::wstring layer;
    std::wstring tileMatrixSet;
    bool localProj = false;
    bool cornerExchange = false;
    // Metres.
    double pixelSize = 0.0254 / kDefaultDpi;
};

// The options of the URL's query, names in any case, values as written; a
// "dpi" that is no positive number keeps the default pixel.
SZKDBWmtsOptions ReadWmtsOptions(const std::wstring& serverUrl);

// Fills format, EPSG code, local flag, extent and levels of the set (which
// keeps its URL and servers) from the document. A document without what the
// options name leaves the set without levels and says what was missing; a
// level that is not valid clears the whole set. Matrices left out for being
// too fine are a warning.
SZKDBReadReport ReadWmtsCapabilities(const ZKSmartUnigine::CZKUNXml& root, const SZKDBWmtsOptions& options,
                                     SZKDBTileMatrixSet& set);

// The integer at the start of the text (spaces and a sign allowed), 0 without one.
int LeadingInt(const std::wstring& text);
// The same for a decimal number; the decimal point is "." whatever the locale.
double LeadingDouble(const std::wstring& text);

}  // namespace ZKSmartDB

/*
 * Answers WMTS requests given as query parameters. The handler folds the parameter names to lower
 * case, then either writes the capabilities of the stored layers or hands over to tile. There the
 * request is checked step by step against the layer row, and the numbers that pass become a file
 * path below the data folder. Malformed requests end in a 400 exception report, and tiles that
 * cannot be served in a 404 one.
 */
#include "platform/cloud/services/gis/WmtsService.h"

#include <cctype>
#include <filesystem>

#include "platform/cloud/http/AsciiCase.h"
#include "platform/cloud/http/FileReply.h"
#include "platform/cloud/services/gis/GisFiles.h"
#include "platform/cloud/store/Store.h"

namespace LocalCloud {

namespace {

// Bounds the level before it is narrowed to int and used as a shift count in MatrixLimits.
constexpr int deepestLevel = 30;

// An OWS ExceptionReport with the HTTP status.
CloudReply exception(int status, const std::string& code, const std::string& locator, const std::string& text)
{
    CloudReply reply;
    reply.status = status;
    reply.contentType = "application/xml";
    // The strings go into the XML without escaping, so callers must pass fixed texts and parameter
    // names, not values from the request.
    reply.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<ows:ExceptionReport xmlns:ows=\"http://www.opengis.net/ows/1.1\" version=\"2.0.0\" xml:lang=\"en\">"
                 "<ows:Exception exceptionCode=\"" + code + "\" locator=\"" + locator + "\"><ows:ExceptionText>" + text +
                 "</ows:ExceptionText></ows:Exception></ows:ExceptionReport>\n";
    return reply;
}

CloudReply missing(const std::string& name)
{
    return exception(400, "MissingParameterValue", name, "missing " + name);
}

CloudReply invalid(const std::string& name)
{
    return exception(400, "InvalidParameterValue", name, "bad " + name);
}

CloudReply outOfRange(const std::string& name)
{
    return exception(404, "TileOutOfRange", name, "no such tile");
}

std::optional<long long> decimal(const std::string& text)
{
    // Signs, spaces and fractions are refused, and twelve digits cannot overflow long long.
    // Leading zeros pass, so "007" is read as 7.
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(text);
}

std::vector<WmtsLayer> loadLayers(Store& store, const std::string& identifier)
{
    auto statement = store.Prepare(
        "SELECT identifier, dir, tile_set, format, min_level, max_level, west, south, east, north, COALESCE(fill, '') "
        "FROM wmts_layers WHERE ? = '' OR identifier = ? ORDER BY identifier");
    // The identifier is bound to both placeholders, so one statement serves the full list for
    // GetCapabilities and the single layer for GetTile.
    statement.BindAll(identifier, identifier);
    std::vector<WmtsLayer> layers;
    while (statement.Step())
        layers.push_back({statement.Text(0), statement.Text(1), statement.Text(2), statement.Text(3),
                          static_cast<int>(statement.Int(4)), static_cast<int>(statement.Int(5)), statement.Real(6),
                          statement.Real(7), statement.Real(8), statement.Real(9), statement.Text(10)});
    return layers;
}

} // namespace

void WmtsService::Register(Router& router)
{
    router.Add("GET", "/wmts", Access::Open, [this](Call& call) { return handle(call); });
}

CloudReply WmtsService::handle(Call& call)
{
    // Names are case-insensitive, values exact; the first non-empty value counts.
    std::map<std::string, std::string> parameters;
    for (const auto& [name, value] : call.target.query.Items()) {
        // Indexing creates an empty entry for a new name, so "Request=&REQUEST=GetTile" ends up as
        // GetTile.
        auto& kept = parameters[lowerCase(name)];
        if (kept.empty())
            kept = value;
    }
    const auto request = parameters["request"];
    if (request.empty())
        return missing("request");
    if (request == "GetCapabilities") {
        CloudReply reply;
        reply.contentType = "application/xml";
        reply.body = WmtsCapabilities(loadLayers(context_.store, ""));
        return reply;
    }
    if (request == "GetTile")
        return tile(call, parameters);
    return exception(400, "OperationNotSupported", "request", "unknown request");
}

CloudReply WmtsService::tile(Call& call, const std::map<std::string, std::string>& parameters)
{
    const auto value = [&](const char* name) {
        const auto found = parameters.find(name);
        return found == parameters.end() ? std::string() : found->second;
    };
    // The names must be lower case here because handle stores them that way. Their order decides
    // which one is reported when several are missing.
    for (const char* name : {"layer", "tilematrixset", "tilematrix", "tilerow", "tilecol", "format"})
        if (value(name).empty())
            return missing(name);
    const auto layers = loadLayers(context_.store, value("layer"));
    if (layers.empty())
        return invalid("layer");
    const WmtsLayer& layer = layers.front();
    if (value("tilematrixset") != layer.tileSet)
        return invalid("tilematrixset");
    if (value("format") != layer.format)
        return invalid("format");
    std::string matrix = value("tilematrix");
    // Accepts both "EPSG:4326:5", the form written in the capabilities, and a plain "5".
    if (matrix.rfind(layer.tileSet + ":", 0) == 0)
        matrix = matrix.substr(layer.tileSet.size() + 1);
    const auto level = decimal(matrix);
    const auto row = decimal(value("tilerow"));
    const auto col = decimal(value("tilecol"));
    if (!level || *level > deepestLevel)
        return invalid("tilematrix");
    if (!row)
        return invalid("tilerow");
    if (!col)
        return invalid("tilecol");
    // A well-formed level that the layer lacks is a missing tile (404), not a bad parameter (400).
    // Row and column are compared afterwards, since their limits depend on the level.
    if (*level < layer.minLevel || *level > layer.maxLevel)
        return outOfRange("tilematrix");
    const auto limits = LayerLimits(layer, static_cast<int>(*level));
    if (*row < limits.minRow || *row > limits.maxRow)
        return outOfRange("tilerow");
    if (*col < limits.minCol || *col > limits.maxCol)
        return outOfRange("tilecol");

    const std::string root = (std::filesystem::path(context_.dataFolder) / "gis" / "wmts").string();
    const std::string extension = layer.format == "image/png" ? ".png" : ".jpg";
    // The path is built from the parsed numbers, not the request text, so "007" looks for the same
    // file as "7". For an image/png layer, level 3, row 2 and column 5 give "<dir>/3/2/5.png".
    const auto tileFile = FileBelow(root, {layer.dir, std::to_string(*level), std::to_string(*row),
                                           std::to_string(*col) + extension});
    std::error_code ignored;
    std::string served;
    // The tile's own file comes first, then the layer's fill file if one is set and exists. Only
    // tiles within the limits get this far, so the fill never stands in for one outside the box.
    if (tileFile && std::filesystem::is_regular_file(*tileFile, ignored))
        served = *tileFile;
    else if (const auto fill = layer.fill.empty() ? std::nullopt : FileBelow(root, {layer.dir, layer.fill});
             fill && std::filesystem::is_regular_file(*fill, ignored))
        served = *fill;
    else
        return outOfRange("tilerow");
    // The fill goes out with the layer's format too, so it has to be an image of that type.
    return FileReply(call.request, served, std::filesystem::file_size(served, ignored), layer.format, false);
}

} // namespace LocalCloud

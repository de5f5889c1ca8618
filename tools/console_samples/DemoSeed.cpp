/*
 * Builds a service's seed folder from a base seed: map and terrain data, a tiled city, a SQLite
 * project store, two BIM projects and the JSON document that lists them. Guids, addresses and the
 * centre are shared constants, so the rows of the store and the entries of the document name the
 * same things. The base seed is read before the target folder is emptied, and the document is
 * written last, once the data steps have succeeded. A failing step leaves its text in the reason
 * and ends the run.
 */
#include "tools/console_samples/DemoSeed.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <system_error>
#include <vector>

#include "tools/console_samples/DemoBimProject.h"
#include "tools/sample_data/TileServiceData.h"
#include "tools/sample_data/TiledCity.h"

namespace {

namespace fs = std::filesystem;
namespace tiles = ZKSmartDB::testing::tiles;

// Names the store's folder, the project row, the projectId of the layer rows and the document's
// entries, which have to agree.
constexpr const char* kProjectGuid = "d3e0c1a2-5eed-4000-8000-000000000001";
constexpr const char* kProjectName = "Demo city";
// The base seed's project department.
constexpr const char* kProjectDepartment = "d2";
// The BIM project stands east of the city, whose 10 x 10 buildings reach 200 m from the centre.
constexpr double kBimLongitude = tiles::kCentreX + 0.004;

bool ReadJson(const fs::path& file, QJsonObject& object, std::string& reason) {
    QFile in(QString::fromStdString(file.string()));
    QJsonParseError error{};
    // A file that cannot be opened gives a null document. That is no object either, so unreadable,
    // malformed and non-object files (a top-level array, say) all end in the message below.
    const QJsonDocument document =
        in.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(in.readAll(), &error) : QJsonDocument();
    if (!document.isObject()) {
        reason = "the seed " + file.string() + " is no JSON object";
        return false;
    }
    object = document.object();
    return true;
}

// The layers the seeded project holds, as the editor's terrain panel imports
// them: the map on the terrain and the 3D Tiles city. Their addresses are
// relative to the service, which a client resolves against the service it
// logged in to (the service's public address is known only once it listens).
constexpr const char* kTerrainAddress = "/gis/terrain/dem";
constexpr const char* kMapAddress =
    "/wmts?service=WMTS&version=1.0.0&layer=city&style=default&tilematrixset=EPSG:4326&format=image/png";
constexpr const char* kCityAddress = "/gis/files/city";
// The guids come in pairs: a component lists its provider in assemblyIds, and the provider lists
// the component in componentIds. Change both ends together.
constexpr const char* kMapComponentGuid = "d3e0c1a2-5eed-4000-8000-000000000011";
constexpr const char* kMapProviderGuid = "d3e0c1a2-5eed-4000-8000-000000000012";
constexpr const char* kCityComponentGuid = "d3e0c1a2-5eed-4000-8000-000000000013";
constexpr const char* kCityProviderGuid = "d3e0c1a2-5eed-4000-8000-000000000014";

QString Compact(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A layer's component row: its type, name and parameters, drawn by its provider.
QJsonObject LayerComponent(const char* guid, const char* type, const char* name, const char* provider,
                           const QJsonObject& parameters) {
    return QJsonObject{{"id", guid},
                       {"type", type},
                       {"name", name},
                       {"projectId", kProjectGuid},
                       {"dataVersion", 2},
                       {"assemblyIds", QJsonArray{provider}},
                       {"properties", parameters}};
}

// A streaming provider's assembly row, its cache folder below the project's.
QJsonObject ProviderAssembly(const char* guid, const char* type, const char* folderWord, const char* component,
                             const QJsonObject& properties) {
    // The path is built from the project, the folder word and the row's own guid: with "tiles" it
    // reads "/proj_<project guid>/tiles/<provider guid>".
    return QJsonObject{{"id", guid},
                       {"type", type},
                       {"projectId", kProjectGuid},
                       {"dataVersion", 2},
                       {"componentIds", QJsonArray{component}},
                       {"path", QStringLiteral("/proj_%1/%2/%3").arg(kProjectGuid, folderWord, guid)},
                       {"properties", properties}};
}

// One row to insert. The table name becomes part of the SQL text and the guid is bound without a
// copy, so both should be string literals or constants that outlive the insert.
struct SStoreRow {
    const char* table;
    const char* guid;
    QJsonObject info;
};

// The guid is given twice per row, for the key column and for the "id" inside the JSON, and the
// two must match.
std::vector<SStoreRow> ProjectRows(const ZKSmartDB::testing::STiledCity& city) {
    // The point is longitude, latitude, height, with the height taken from the elevation model at
    // that very place.
    const QJsonObject centre{
        {"srid", 4326},
        {"type", "Point"},
        {"coordinates",
         QJsonArray{tiles::kCentreX, tiles::kCentreY, tiles::DemHeight(tiles::kCentreX, tiles::kCentreY)}}};
    const auto box = city.CityBox();
    // Writes the sizes as text with a fixed number of decimals: 400 becomes "400.000000".
    const auto sixDecimals = [](double value) { return QString::number(value, 'f', 6); };
    return {
        {"zkdb_proj", kProjectGuid,
         QJsonObject{{"id", kProjectGuid}, {"name", kProjectName}, {"type", "CIM"}, {"dataVersion", 3}, {"center", centre}}},
        {"zkdb_comp", kMapComponentGuid,
         LayerComponent(kMapComponentGuid, "Type_Tile", "City map", kMapProviderGuid,
                        QJsonObject{{"sourceUrl", kMapAddress}, {"terUrl", kTerrainAddress}})},
        {"zkdb_ass", kMapProviderGuid,
         ProviderAssembly(kMapProviderGuid, "TILE_PROVIDER", "tiles", kMapComponentGuid,
                          QJsonObject{{"mapServerUrl", kMapAddress}, {"terServerUrl", kTerrainAddress}})},
        {"zkdb_comp", kCityComponentGuid,
         LayerComponent(kCityComponentGuid, "Type_Qxsy", "city", kCityProviderGuid,
                        QJsonObject{{"sourceUrl", kCityAddress},
                                    {"qxsyLength", sixDecimals(box.HighPt().GetX() - box.LowPt().GetX())},
                                    {"qxsyWidth", sixDecimals(box.HighPt().GetY() - box.LowPt().GetY())}})},
        {"zkdb_ass", kCityProviderGuid,
         ProviderAssembly(kCityProviderGuid, "3D_TILES", "tileset", kCityComponentGuid,
                          QJsonObject{{"baseUrl", kCityAddress}, {"flatten3DTiles", false}})},
    };
}

// A project store as the editor writes it: the project row of a city project
// (the data version the editor opens), its layers' component and provider
// rows and an empty resource table. Its centre lies on the terrain, which the
// camera looks at from above it.
bool WriteProjectStore(const fs::path& file, const ZKSmartDB::testing::STiledCity& city, std::string& reason) {
    // The inserts below name no columns, so a table that receives rows needs exactly Guid, Info,
    // Ver and Flag in this order. The resource table has three columns and gets no rows.
    const char* const schema =
        "CREATE TABLE zkdb_proj('Guid' VARCHAR(50) PRIMARY KEY,'Info' TEXT NOT NULL,'Ver' INT NOT NULL,"
        "'Flag' INT NOT NULL);"
        "CREATE TABLE zkdb_comp('Guid' VARCHAR(50) PRIMARY KEY,'Info' TEXT NOT NULL,'Ver' INT NOT NULL,"
        "'Flag' INT NOT NULL);"
        "CREATE TABLE zkdb_ass('Guid' VARCHAR(50) PRIMARY KEY,'Info' TEXT NOT NULL,'Ver' INT NOT NULL,"
        "'Flag' INT NOT NULL);"
        "CREATE TABLE zkdb_res('Path' TEXT PRIMARY KEY,'Md5' VARCHAR(50),'Flag' INT NOT NULL);";
    // Tables left from an earlier file would make CREATE TABLE fail. A file that does not exist is
    // no error here.
    std::error_code ignored;
    fs::remove(file, ignored);
    sqlite3* db = nullptr;
    // SQLite normally hands out a connection even when opening fails, which is why the error text
    // and the close further down use db on that path too.
    bool written = sqlite3_open(file.string().c_str(), &db) == SQLITE_OK &&
                   sqlite3_exec(db, schema, nullptr, nullptr, nullptr) == SQLITE_OK;
    // When the schema failed, the loop runs over an empty list and the rows are not built at all.
    for (const SStoreRow& row : written ? ProjectRows(city) : std::vector<SStoreRow>()) {
        // A table name cannot be a bound parameter, so it is joined into the text, while guid and
        // info are bound. The constants set Ver to 0 and Flag to 1.
        const std::string sql = std::string("INSERT INTO ") + row.table + " VALUES(?, ?, 0, 1)";
        const QByteArray info = Compact(row.info).toUtf8();
        sqlite3_stmt* insert = nullptr;
        // The chain stops at the first call that fails. The guid is a constant, so SQLite may keep
        // the pointer; the info text is local to this pass and is copied. A guid already in the
        // table fails at the step, being the primary key.
        written = sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr) == SQLITE_OK &&
                  sqlite3_bind_text(insert, 1, row.guid, -1, SQLITE_STATIC) == SQLITE_OK &&
                  sqlite3_bind_text(insert, 2, info.constData(), info.size(), SQLITE_TRANSIENT) == SQLITE_OK &&
                  sqlite3_step(insert) == SQLITE_DONE;
        // Runs after a failure as well; finalizing a null statement does nothing. A statement left
        // open would keep the connection from closing.
        sqlite3_finalize(insert);
        if (!written) break;
    }
    // The message belongs to the connection, so it is read before the close.
    if (!written) reason = "the project store " + file.string() + " cannot be written: " + sqlite3_errmsg(db);
    sqlite3_close(db);
    return written;
}

// The city of 10 x 10 buildings on the terrain's centre, at its height there.
ZKSmartDB::testing::STiledCity DemoCity() {
    // Ten columns at a spacing of 40 span 400, which is the 200 m to either side that
    // kBimLongitude has to clear.
    ZKSmartDB::testing::STiledCity city;
    city.columns = 10;
    city.rows = 10;
    city.spacing = 40.0;
    city.longitude = tiles::kCentreX;
    city.latitude = tiles::kCentreY;
    city.height = tiles::DemHeight(tiles::kCentreX, tiles::kCentreY);
    return city;
}

// The folder is relative to the seed folder and follows the "proj_<guid>" pattern under which the
// project folders are written.
QJsonObject SeededProject(const QString& guid) {
    return QJsonObject{{"folder", "projects/proj_" + guid}, {"enterprise", 1001}, {"owner", "demo"},
                       {"dept", kProjectDepartment}};
}

QJsonObject Layer(const char* id, const char* type, const char* name, const QString& url) {
    return QJsonObject{{"id", id}, {"type", type}, {"name", name}, {"url", url}};
}

// The base seed with the demo project, the GIS folder and its layers.
QJsonObject DemoDocument(QJsonObject seed) {
    QJsonObject city = SeededProject(kProjectGuid);
    city.insert("profType", 3);
    // Replaces the base seed's projects, whereas the scene projects, GIS layers and map layers
    // below are added to those it already has. A list missing from the seed starts as an empty
    // array.
    seed.insert("projects", QJsonArray{city, SeededProject(kDemoBimModelGuid), SeededProject(kDemoBimGuid)});
    // The home page lists the enterprise's scene projects.
    QJsonArray sceneProjects = seed.value("sceneProjects").toArray();
    sceneProjects.append(QJsonObject{{"id", kProjectGuid},
                                     {"name", kProjectName},
                                     {"dept", kProjectDepartment},
                                     {"x", tiles::kCentreX},
                                     {"y", tiles::kCentreY}});
    seed.insert("sceneProjects", sceneProjects);
    seed.insert("gis", "gis");
    QJsonArray layers;
    // The base seed's "dem" is left out because a new layer with that id is appended below; the
    // other layers stay, in their order.
    for (const QJsonValue& layer : seed.value("gisLayers").toArray())
        if (layer.toObject().value("id") != "dem") layers.append(layer);
    // The service lists its layers under its public address, which it puts for "{pub}".
    const QString published = QStringLiteral("{pub}");
    // The placeholder is joined with the relative address, giving "{pub}/gis/terrain/dem" for the
    // terrain.
    layers.append(Layer("dem", "terrain", "DEM", published + kTerrainAddress));
    layers.append(Layer("citymap", "tif", "City map", published + kMapAddress));
    layers.append(Layer("city", "tiles", "City", published + kCityAddress));
    seed.insert("gisLayers", layers);
    // The generated tile data brings its own seed text; its map layers follow those of the base
    // seed.
    QJsonArray wmts = seed.value("wmts").toArray();
    for (const QJsonValue& layer :
         QJsonDocument::fromJson(QByteArray::fromStdString(tiles::Seed())).object().value("wmts").toArray())
        wmts.append(layer);
    seed.insert("wmts", wmts);
    return seed;
}

}  // namespace

bool WriteDemoSeed(const fs::path& baseSeed, const fs::path& folder, std::string& reason) {
    QJsonObject base;
    // Read first, so that an unusable base seed leaves the target folder untouched. The base seed
    // must lie outside that folder, since its templates are copied after the emptying.
    if (!ReadJson(baseSeed, base, reason)) return false;
    std::error_code error;
    fs::remove_all(folder, error);
    const fs::path project = folder / "projects" / (std::string("proj_") + kProjectGuid);
    fs::create_directories(project, error);
    fs::copy(baseSeed.parent_path() / "templates", folder / "templates", fs::copy_options::recursive, error);
    // A base seed without a "templates" folder beside it ends here.
    if (error) {
        reason = "the seed's templates cannot be copied into " + folder.string() + ": " + error.message();
        return false;
    }
    const fs::path scratch = folder / "scratch";
    fs::create_directories(scratch, error);
    // The result is the failure text itself, so an empty reason lets the chain below go on.
    reason = tiles::WriteData(folder, scratch);
    // The height is sampled at the shifted longitude, not at the city's centre, so the BIM project
    // gets the ground height of its own place.
    const SDemoBimPlace bimPlace{kBimLongitude, tiles::kCentreY, tiles::DemHeight(kBimLongitude, tiles::kCentreY)};
    const ZKSmartDB::testing::STiledCity city = DemoCity();
    // The steps run in order until one fails. The tiles and the project store take the same city
    // object, so the size stored in the layer row is that of the written city. The store's folder
    // was made above, as SQLite creates the file but no folders.
    const bool written = reason.empty() && city.Write(folder / "gis" / "files" / "city", reason) &&
                         WriteProjectStore(project / "projdata.db3", city, reason) &&
                         WriteDemoBimProject(folder / "projects", scratch, bimPlace, reason);
    // Done before the result is looked at, so the package and other working files are cleared on
    // failure too.
    fs::remove_all(scratch, error);
    if (!written)
        return false;
    // The document keeps the base seed's file name, so "seed.json" becomes "seed.json" in the
    // folder. Coming last, it is not written when a data step has failed.
    QFile out(QString::fromStdString((folder / baseSeed.filename()).string()));
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(QJsonDocument(DemoDocument(base)).toJson(QJsonDocument::Indented)) < 0) {
        reason = "the seed cannot be written into " + folder.string();
        return false;
    }
    return true;
}

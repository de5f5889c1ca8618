#include "tools/console_samples/DemoSeed.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <system_error>

#include "tools/console_samples/DemoBimProject.h"
#include "tools/sample_data/TileServiceData.h"
#include "tools/sample_data/TiledCity.h"

namespace {

namespace fs = std::filesystem;
namespace tiles = ZKSmartDB::testing::tiles;

constexpr const char* kProjectGuid = "d3e0c1a2-5eed-4000-8000-000000000001";
constexpr const char* kProjectName = "Demo city";
// The base seed's project department.
constexpr const char* kProjectDepartment = "d2";
// The BIM project stands east of the city, whose 10 x 10 buildings reach 200 m from the centre.
constexpr double kBimLongitude = tiles::kCentreX + 0.004;

bool ReadJson(const fs::path& file, QJsonObject& object, std::string& reason) {
    QFile in(QString::fromStdString(file.string()));
    QJsonParseError error{};
    const QJsonDocument document =
        in.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(in.readAll(), &error) : QJsonDocument();
    if (!document.isObject()) {
        reason = "the seed " + file.string() + " is no JSON object";
        return false;
    }
    object = document.object();
    return true;
}

// A project store as the editor writes it: the project row of a city project
// (the data version the editor opens) and its empty component, assembly and
// resource tables. Its centre lies on the terrain, which the camera looks at
// from above it.
bool WriteProjectStore(const fs::path& file, std::string& reason) {
    sqlite3* db = nullptr;
    const QJsonObject centre{
        {"srid", 4326},
        {"type", "Point"},
        {"coordinates",
         QJsonArray{tiles::kCentreX, tiles::kCentreY, tiles::DemHeight(tiles::kCentreX, tiles::kCentreY)}}};
    const QJsonObject row{
        {"id", kProjectGuid}, {"name", kProjectName}, {"type", "CIM"}, {"dataVersion", 3}, {"center", centre}};
    const std::string sql =
        "CREATE TABLE zkdb_proj('Guid' VARCHAR(50) PRIMARY KEY,'Info' TEXT NOT NULL,'Ver' INT NOT NULL,"
        "'Flag' INT NOT NULL);"
        "CREATE TABLE zkdb_comp('Guid' VARCHAR(50) PRIMARY KEY,'Info' TEXT NOT NULL,'Ver' INT NOT NULL,"
        "'Flag' INT NOT NULL);"
        "CREATE TABLE zkdb_ass('Guid' VARCHAR(50) PRIMARY KEY,'Info' TEXT NOT NULL,'Ver' INT NOT NULL,"
        "'Flag' INT NOT NULL);"
        "CREATE TABLE zkdb_res('Path' TEXT PRIMARY KEY,'Md5' VARCHAR(50),'Flag' INT NOT NULL);"
        "INSERT INTO zkdb_proj VALUES('" +
        std::string(kProjectGuid) + "','" + QJsonDocument(row).toJson(QJsonDocument::Compact).toStdString() +
        "',0,1);";
    std::error_code ignored;
    fs::remove(file, ignored);
    const bool written = sqlite3_open(file.string().c_str(), &db) == SQLITE_OK &&
                         sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!written) reason = "the project store " + file.string() + " cannot be written: " + sqlite3_errmsg(db);
    sqlite3_close(db);
    return written;
}

// The city of 10 x 10 buildings on the terrain's centre, at its height there.
bool WriteCity(const fs::path& folder, std::string& reason) {
    ZKSmartDB::testing::STiledCity city;
    city.columns = 10;
    city.rows = 10;
    city.spacing = 40.0;
    city.longitude = tiles::kCentreX;
    city.latitude = tiles::kCentreY;
    city.height = tiles::DemHeight(tiles::kCentreX, tiles::kCentreY);
    return city.Write(folder, reason);
}

QJsonObject SeededProject(const QString& guid) {
    return QJsonObject{{"folder", "projects/proj_" + guid}, {"enterprise", 1001}, {"owner", "demo"},
                       {"dept", kProjectDepartment}};
}

QJsonObject Layer(const char* id, const char* type, const char* name, const char* url) {
    return QJsonObject{{"id", id}, {"type", type}, {"name", name}, {"url", url}};
}

// The base seed with the demo project, the GIS folder and its layers.
QJsonObject DemoDocument(QJsonObject seed) {
    QJsonObject city = SeededProject(kProjectGuid);
    city.insert("profType", 3);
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
    for (const QJsonValue& layer : seed.value("gisLayers").toArray())
        if (layer.toObject().value("id") != "dem") layers.append(layer);
    layers.append(Layer("dem", "terrain", "DEM", "{pub}/gis/terrain/dem"));
    layers.append(Layer("citymap", "tif", "City map",
                        "{pub}/wmts?service=WMTS&version=1.0.0&layer=city&style=default&tilematrixset=EPSG:4326"
                        "&format=image/png"));
    layers.append(Layer("city", "tiles", "City", "{pub}/gis/files/city"));
    seed.insert("gisLayers", layers);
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
    if (!ReadJson(baseSeed, base, reason)) return false;
    std::error_code error;
    fs::remove_all(folder, error);
    const fs::path project = folder / "projects" / (std::string("proj_") + kProjectGuid);
    fs::create_directories(project, error);
    fs::copy(baseSeed.parent_path() / "templates", folder / "templates", fs::copy_options::recursive, error);
    if (error) {
        reason = "the seed's templates cannot be copied into " + folder.string() + ": " + error.message();
        return false;
    }
    const fs::path scratch = folder / "scratch";
    fs::create_directories(scratch, error);
    reason = tiles::WriteData(folder, scratch);
    const SDemoBimPlace bimPlace{kBimLongitude, tiles::kCentreY, tiles::DemHeight(kBimLongitude, tiles::kCentreY)};
    const bool written = reason.empty() && WriteCity(folder / "gis" / "files" / "city", reason) &&
                         WriteProjectStore(project / "projdata.db3", reason) &&
                         WriteDemoBimProject(folder / "projects", scratch, bimPlace, reason);
    fs::remove_all(scratch, error);
    if (!written)
        return false;
    QFile out(QString::fromStdString((folder / baseSeed.filename()).string()));
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(QJsonDocument(DemoDocument(base)).toJson(QJsonDocument::Indented)) < 0) {
        reason = "the seed cannot be written into " + folder.string();
        return false;
    }
    return true;
}

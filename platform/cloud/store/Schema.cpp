/*
 * Brings a database of any earlier shape to the current one. Missing tables are created first,
 * which leaves existing tables as they are; then the actual columns and keys of the older tables
 * are inspected, and those in an old shape are altered or rebuilt. The decision rests on what the
 * tables look like and not on the recorded version number, so a second run finds nothing left to
 * upgrade. The version is written last, after every upgrade has gone through.
 */
#include "platform/cloud/store/Schema.h"

#include <string>

#include "platform/cloud/store/Store.h"

namespace LocalCloud {

namespace {

// Ids are TEXT as sent, times Unix seconds.
constexpr const char* schemaSql = R"(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value);
CREATE TABLE IF NOT EXISTS enterprises(id INTEGER PRIMARY KEY, name TEXT);
CREATE TABLE IF NOT EXISTS users(id INTEGER PRIMARY KEY, name TEXT UNIQUE, pwd_salt TEXT, pwd_hash TEXT,
    can_upload INTEGER, single_session INTEGER);
CREATE TABLE IF NOT EXISTS memberships(user_id INTEGER, enterprise_id INTEGER, PRIMARY KEY(user_id, enterprise_id));
CREATE TABLE IF NOT EXISTS apps(app_id TEXT PRIMARY KEY, name TEXT, secret_salt TEXT, secret_hash TEXT,
    enterprise_id INTEGER, owner_user_id INTEGER, can_upload INTEGER);
CREATE TABLE IF NOT EXISTS logins(id INTEGER PRIMARY KEY, key_hash TEXT UNIQUE, user_id INTEGER, created INTEGER,
    expires INTEGER, revoked TEXT);
CREATE TABLE IF NOT EXISTS login_tickets(lt_hash TEXT PRIMARY KEY, expires INTEGER, used INTEGER);
CREATE TABLE IF NOT EXISTS sessions(id INTEGER PRIMARY KEY, key_hash TEXT UNIQUE, login_id INTEGER, user_id INTEGER,
    enterprise_id INTEGER, created INTEGER, last_seen INTEGER, revoked TEXT);
CREATE TABLE IF NOT EXISTS tokens(hash TEXT PRIMARY KEY, kind TEXT, user_id INTEGER, app_id TEXT,
    enterprise_id INTEGER, session_id INTEGER, created INTEGER, expires INTEGER, revoked TEXT, scope TEXT);
CREATE TABLE IF NOT EXISTS projects(id TEXT PRIMARY KEY, enterprise_id INTEGER, type TEXT, name TEXT, app_id TEXT,
    created_by INTEGER, created INTEGER, updated_by INTEGER, updated INTEGER, size INTEGER, dept_id TEXT,
    prof_type INTEGER, rowno INTEGER UNIQUE);
CREATE TABLE IF NOT EXISTS rows(project_id TEXT, kind TEXT, id TEXT, doc TEXT, version INTEGER, updated INTEGER,
    PRIMARY KEY(project_id, kind, id));
CREATE TABLE IF NOT EXISTS history(id INTEGER PRIMARY KEY AUTOINCREMENT, project_id TEXT, version INTEGER,
    at INTEGER, by_name TEXT);
CREATE TABLE IF NOT EXISTS upload_status(project_id TEXT, enterprise_id INTEGER, status TEXT, type TEXT, at INTEGER,
    PRIMARY KEY(project_id, enterprise_id));
CREATE TABLE IF NOT EXISTS assign(parent_id TEXT, child_id TEXT, PRIMARY KEY(parent_id, child_id));
CREATE TABLE IF NOT EXISTS objects(id TEXT PRIMARY KEY, file TEXT, name TEXT, size INTEGER, md5 TEXT, gzip INTEGER,
    raw_md5 TEXT, raw_size INTEGER, created INTEGER);
CREATE TABLE IF NOT EXISTS slots(id TEXT PRIMARY KEY, purpose TEXT, target TEXT, project_id TEXT, md5 TEXT,
    gzip INTEGER, token_hash TEXT, expires INTEGER, object_id TEXT, enterprise_id INTEGER, user_id INTEGER);
CREATE TABLE IF NOT EXISTS resources(path TEXT, project_id TEXT, enterprise_id INTEGER, object_id TEXT,
    md5 TEXT, size INTEGER, gzip INTEGER, recorded INTEGER, updated INTEGER, PRIMARY KEY(enterprise_id, path));
CREATE TABLE IF NOT EXISTS store_files(project_id TEXT, type TEXT, object_id TEXT, pending_object_id TEXT,
    PRIMARY KEY(project_id, type));
CREATE TABLE IF NOT EXISTS extractions(project_id TEXT, type TEXT, state TEXT, polls_left INTEGER,
    not_before INTEGER, error TEXT, enterprise_id INTEGER, user_id INTEGER, queued INTEGER,
    PRIMARY KEY(project_id, type));
CREATE TABLE IF NOT EXISTS wmts_layers(identifier TEXT PRIMARY KEY, dir TEXT, tile_set TEXT, format TEXT,
    min_level INTEGER, max_level INTEGER, west REAL, south REAL, east REAL, north REAL, fill TEXT);
CREATE TABLE IF NOT EXISTS vxm(id TEXT PRIMARY KEY, project_id TEXT, name TEXT, path TEXT, md5 TEXT, object_id TEXT,
    old_model_id TEXT, type TEXT, option TEXT, origin TEXT, status TEXT, progress INTEGER, error TEXT,
    model_project_id TEXT, replaced INTEGER, created INTEGER, updated INTEGER, enterprise_id INTEGER);
CREATE TABLE IF NOT EXISTS templates(id TEXT PRIMARY KEY, name TEXT, filename TEXT, label TEXT, size REAL, md5 TEXT,
    object_id TEXT, thumb_object_id TEXT, download_count INTEGER, update_date INTEGER);
CREATE TABLE IF NOT EXISTS product_versions(product_id TEXT, version TEXT, remarks TEXT, object_id TEXT, md5 TEXT,
    size INTEGER, published INTEGER, PRIMARY KEY(product_id, version));
CREATE TABLE IF NOT EXISTS departments(id TEXT PRIMARY KEY, enterprise_id INTEGER, name TEXT, type INTEGER,
    parent_id TEXT);
CREATE TABLE IF NOT EXISTS scene_projects(id TEXT PRIMARY KEY, enterprise_id INTEGER, name TEXT, dept_id TEXT,
    code TEXT, basemap TEXT, proj4 TEXT, x REAL, y REAL);
CREATE TABLE IF NOT EXISTS device_bindings(scene_proj_id TEXT, comp_guid TEXT, serial TEXT, equ_info TEXT,
    PRIMARY KEY(scene_proj_id, comp_guid));
CREATE TABLE IF NOT EXISTS regions(id TEXT PRIMARY KEY, parent_id TEXT, name TEXT, lat REAL, lon REAL);
CREATE TABLE IF NOT EXISTS gis_layers(id TEXT PRIMARY KEY, type TEXT, name TEXT, url TEXT);
CREATE TABLE IF NOT EXISTS tasks(id TEXT PRIMARY KEY, key_hash TEXT, principal TEXT, state TEXT, percent INTEGER,
    msg TEXT, created INTEGER, updated INTEGER);
CREATE TABLE IF NOT EXISTS task_reports(task_id TEXT, seq INTEGER, status TEXT, msg TEXT, percent INTEGER,
    at INTEGER);
CREATE TABLE IF NOT EXISTS hub_channels(name TEXT PRIMARY KEY, enterprise_id INTEGER);
CREATE TABLE IF NOT EXISTS console_runs(conversion_id TEXT PRIMARY KEY, group_id INTEGER, leader_mark TEXT);
)";

// Resources were once keyed by path alone, so that one enterprise's path
// shut every other out of it; each enterprise now has its own paths.
constexpr const char* resourcesByEnterpriseSql = R"(
ALTER TABLE resources RENAME TO resources_by_path;
CREATE TABLE resources(path TEXT, project_id TEXT, enterprise_id INTEGER, object_id TEXT,
    md5 TEXT, size INTEGER, gzip INTEGER, recorded INTEGER, updated INTEGER, PRIMARY KEY(enterprise_id, path));
INSERT INTO resources SELECT path, project_id, enterprise_id, object_id, md5, size, gzip, recorded, updated
    FROM resources_by_path;
DROP TABLE resources_by_path;
)";

bool hasColumn(Store& store, const std::string& table, const std::string& column)
{
    auto statement = store.Prepare("SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
    statement.BindAll(table, column);
    return statement.Step();
}

// Upload heartbeats were once kept by project id alone, so that a beat for a
// project not yet created counted for whoever created it; each enterprise
// now has its own.
constexpr const char* uploadStatusByEnterpriseSql = R"(
ALTER TABLE upload_status RENAME TO upload_status_by_project;
CREATE TABLE upload_status(project_id TEXT, enterprise_id INTEGER, status TEXT, type TEXT, at INTEGER,
    PRIMARY KEY(project_id, enterprise_id));
INSERT INTO upload_status SELECT u.project_id, p.enterprise_id, u.status, u.type, u.at
    FROM upload_status_by_project u JOIN projects p ON p.id = u.project_id;
DROP TABLE upload_status_by_project;
)";

// Conversions of older data folders take their project's enterprise.
constexpr const char* conversionsByEnterpriseSql = R"(
ALTER TABLE vxm ADD COLUMN enterprise_id INTEGER;
UPDATE vxm SET enterprise_id = (SELECT enterprise_id FROM projects WHERE projects.id = vxm.project_id);
)";

bool resourcesKeyedByPath(Store& store)
{
    auto statement = store.Prepare("SELECT pk FROM pragma_table_info('resources') WHERE name = 'enterprise_id'");
    // Step comes first because a column can be read only while a row is available; without such a
    // column the answer is false and no rebuild is tried.
    return statement.Step() && statement.Int(0) == 0;
}

} // namespace

// A failed statement leaves as StoreError, which Store::Open turns into its error text. The order
// of the steps matters: the upgrades read the projects table and the last step writes to meta, so
// both must exist by then.
void CreateSchema(Store& store)
{
    // IF NOT EXISTS skips a table that is already there, even when its columns differ, hence the
    // checks that follow. In a new database these tables already have the current shape and each
    // check finds nothing to do. The columns added by ALTER TABLE stand last in their table here,
    // because sqlite appends an added column at the end; old and new folders thus share one column
    // order.
    store.Execute(schemaSql);
    // Tickets name the page they open; tokens of older data folders have no scope.
    if (!hasColumn(store, "tokens", "scope"))
        store.Execute("ALTER TABLE tokens ADD COLUMN scope TEXT");
    // The old rows carry no enterprise, so it is taken from the project. The join drops a
    // heartbeat whose project does not exist: with beats for p1, owned by enterprise 7, and for an
    // unknown p2, only (p1, 7) remains.
    if (!hasColumn(store, "upload_status", "enterprise_id")) {
        // Renaming, creating, copying and dropping must take effect together. Were the rename kept
        // without the copy, the next start would create an empty upload_status with the new
        // column, the check would pass, and the old rows would stay behind in the renamed table. A
        // throw before Commit rolls all of it back.
        Transaction transaction(store);
        store.Execute(uploadStatusByEnterpriseSql);
        transaction.Commit();
    }
    // A conversion whose project is gone gets a NULL enterprise, since the subquery then finds no
    // row.
    if (!hasColumn(store, "vxm", "enterprise_id")) {
        // The new column is itself the sign that the upgrade is done. If it were kept without the
        // UPDATE, the next start would skip the step and the old conversions would stay without an
        // enterprise.
        Transaction transaction(store);
        store.Execute(conversionsByEnterpriseSql);
        transaction.Commit();
    }
    // Sqlite cannot change a primary key in place, so the table is rebuilt under its own name. No
    // row can clash in the copy: paths that were unique on their own are still unique together
    // with an enterprise.
    if (resourcesKeyedByPath(store)) {
        Transaction transaction(store);
        store.Execute(resourcesByEnterpriseSql);
        transaction.Commit();
    }
    // Written on each run, replacing an earlier number. It is reached only if nothing above threw,
    // so a failed upgrade does not record the current version.
    store.SetMeta("schema_version", std::to_string(schemaVersion));
}

} // namespace LocalCloud

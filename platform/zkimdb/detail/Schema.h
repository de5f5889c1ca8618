#pragma once

#include <cstdint>

namespace ZKIMEXPIMP::Interface::detail {

// "ZKIM" in PRAGMA application_id marks our attribute databases.
constexpr std::int64_t applicationId = 0x5A4B494D;
// PRAGMA user_version of the current (and only) layout.
constexpr std::int64_t schemaVersion = 1;

// The tables. Parts are component rows with a parent, keyed in their
// component by part_key; sub-templates are template rows with a parent.
// prop.kind: 0 product property (of product_type), 1 other property.
// custom_attr: one attribute is the rows of one seq, a field each.
constexpr const char* schemaSql = R"sql(
CREATE TABLE floor(name TEXT PRIMARY KEY NOT NULL, key TEXT NOT NULL);
CREATE TABLE template(id INTEGER PRIMARY KEY, name TEXT NOT NULL, parent INTEGER REFERENCES template(id),
    code INTEGER NOT NULL, comp_type INTEGER NOT NULL);
CREATE UNIQUE INDEX template_name ON template(ifnull(parent, 0), name);
CREATE TABLE component(id INTEGER PRIMARY KEY, guid TEXT NOT NULL, floor_key TEXT NOT NULL,
    attr_name TEXT NOT NULL, template_name TEXT NOT NULL, comp_type INTEGER NOT NULL, code INTEGER NOT NULL,
    parent INTEGER REFERENCES component(id), part_key TEXT);
CREATE UNIQUE INDEX component_guid ON component(guid) WHERE parent IS NULL;
CREATE UNIQUE INDEX component_part ON component(parent, part_key) WHERE parent IS NOT NULL;
CREATE TABLE prop(owner_kind INTEGER NOT NULL, owner INTEGER NOT NULL, kind INTEGER NOT NULL,
    product_type INTEGER NOT NULL, prop_id INTEGER NOT NULL, text1 TEXT NOT NULL, text2 TEXT NOT NULL);
CREATE UNIQUE INDEX prop_key ON prop(owner_kind, owner, kind, product_type, prop_id);
CREATE TABLE custom_attr(owner_kind INTEGER NOT NULL, owner INTEGER NOT NULL, seq INTEGER NOT NULL,
    field INTEGER NOT NULL, text TEXT NOT NULL, PRIMARY KEY(owner_kind, owner, seq, field));
CREATE TABLE install_item(seq INTEGER PRIMARY KEY, floor_name TEXT NOT NULL, guid TEXT NOT NULL,
    attr_name TEXT NOT NULL, attr_text TEXT NOT NULL);
)sql";

// One query over every table and column the readers use: it fails to prepare
// on a file without them.
constexpr const char* schemaProbeSql =
    "SELECT f.name, f.key, t.id, t.name, t.parent, t.code, t.comp_type, c.id, c.guid, c.floor_key, c.attr_name,"
    " c.template_name, c.comp_type, c.code, c.parent, c.part_key, p.owner_kind, p.owner, p.kind, p.product_type,"
    " p.prop_id, p.text1, p.text2, a.owner_kind, a.owner, a.seq, a.field, a.text, i.seq, i.floor_name, i.guid,"
    " i.attr_name, i.attr_text FROM floor f, template t, component c, prop p, custom_attr a, install_item i"
    " LIMIT 0";

}  // namespace ZKIMEXPIMP::Interface::detail

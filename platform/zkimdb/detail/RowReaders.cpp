/*
 * Turns database rows into the objects and maps that the collections hand out. Templates and
 * components are read in id order, linked to their parents and moved into the pool; a second pass
 * then attaches properties and custom attributes by owner id. Install items and floor keys are
 * plain copies of rows. Each reader returns false with a reason on a database error, and its
 * output may then be partly filled, which the caller must handle.
 */
#include "platform/zkimdb/detail/RowReaders.h"

#include <set>

#include "platform/zkimdb/CZKIMDBWriter.h"
#include "platform/zkimdb/detail/Statement.h"

namespace ZKIMEXPIMP::Interface::detail {
namespace {

using ZKIM::Product::EZKIMComponentType;

bool failed(const Statement& statement, std::string& reason)
{
    reason = statement.ErrorText();
    return false;
}

// Any stored number is cast without a range check, so the result may match no named enumerator.
EZKIMComponentType componentType(std::int64_t value)
{
    return static_cast<EZKIMComponentType>(static_cast<std::int32_t>(value));
}

// Stored rows hold product and other properties apart (prop.kind).
constexpr std::int64_t productKind = 0;

// Distributes the rows of one owner kind to the providers in the map, which is keyed by row id.
// Template 3 and component 3 can both exist, so ownerKind must match the table the ids came from.
bool readProperties(sqlite3* db, EZKIMOwner ownerKind, const std::map<std::int64_t, PropertyProvider*>& owners,
                    std::string& reason)
{
    if (owners.empty()) return true;
    Statement props(db,
                    "SELECT owner, kind, product_type, prop_id, text1, text2 FROM prop WHERE owner_kind = ?"
                    " ORDER BY owner");
    props.BindAll(static_cast<std::int32_t>(ownerKind));
    while (props.Step()) {
        const auto owner = owners.find(props.Integer(0));
        // The query covers all owners of this kind, including those whose code was not asked for.
        if (owner == owners.end()) continue;
        const auto id = static_cast<std::uint32_t>(props.Integer(3));
        SZKIMPropValue value{props.Text(4), props.Text(5)};
        if (props.Integer(1) == productKind)
            owner->second->product[static_cast<std::uint32_t>(props.Integer(2))][id] = std::move(value);
        else
            owner->second->other[id] = std::move(value);
    }
    // Step also returns false on an error, so the end of the loop alone does not mean that all
    // rows were read.
    if (props.Failed()) return failed(props, reason);

    Statement attrs(db,
                    "SELECT owner, seq, field, text FROM custom_attr WHERE owner_kind = ? ORDER BY owner, seq, field");
    attrs.BindAll(static_cast<std::int32_t>(ownerKind));
    std::int64_t lastOwner = 0;
    std::int64_t lastSequence = 0;
    while (attrs.Step()) {
        const auto owner = owners.find(attrs.Integer(0));
        if (owner == owners.end()) continue;
        auto& custom = owner->second->custom;
        // The sort puts the fields of one attribute next to each other, and a change of owner or
        // sequence starts a new one. Rows (owner 5, seq 1, field 0), (5, 1, 1) and (5, 2, 0) give
        // owner 5 two attributes, the first with two fields. The empty test opens the first
        // attribute whatever the starting zeros are.
        if (custom.empty() || owner->first != lastOwner || attrs.Integer(1) != lastSequence) custom.emplace_back();
        lastOwner = owner->first;
        lastSequence = attrs.Integer(1);
        custom.back()[static_cast<std::int32_t>(attrs.Integer(2))] = attrs.Text(3);
    }
    return !attrs.Failed() || failed(attrs, reason);
}

}  // namespace

bool readTemplates(sqlite3* db, const std::list<std::uint32_t>& codes, ItemPool& pool,
                   std::map<std::wstring, IZKIMTemplate*>& out, std::string& reason)
{
    // An empty code list selects nothing, and the load still succeeds with an empty map.
    const std::set<std::uint32_t> wanted(codes.begin(), codes.end());
    std::map<std::int64_t, Template*> topLevel;
    std::map<std::int64_t, PropertyProvider*> owners;
    // Id order matters: a sub-template is linked only if its parent's row has already been read.
    Statement rows(db, "SELECT id, name, parent, code, comp_type FROM template ORDER BY id");
    while (rows.Step()) {
        Template* parent = nullptr;
        if (!rows.IsNull(2)) {
            const auto found = topLevel.find(rows.Integer(2));
            // Only top-level templates are in this map, so a row is dropped when its parent was
            // not selected or is itself a sub-template.
            if (found == topLevel.end()) continue;
            parent = found->second;
        } else if (!wanted.count(static_cast<std::uint32_t>(rows.Integer(3)))) {
            continue;
        }
        auto item = std::make_unique<Template>();
        item->name = rows.Text(1);
        item->type = componentType(rows.Integer(4));
        if (parent) {
            parent->subTemplates.push_back(item.get());
        } else {
            topLevel[rows.Integer(0)] = item.get();
            // emplace keeps the first entry if a name occurs twice.
            out.emplace(item->name, item.get());
        }
        // Points into the heap object, whose address stays the same when its unique_ptr moves to
        // the pool below.
        owners[rows.Integer(0)] = &item->properties;
        pool.templates.push_back(std::move(item));
    }
    if (rows.Failed()) return failed(rows, reason);
    return readProperties(db, EZKIMOwner::eTemplate, owners, reason);
}

bool readComponents(sqlite3* db, const std::list<std::uint32_t>& codes, ItemPool& pool,
                    std::map<std::wstring, IZKIMComponent*>& out, std::string& reason)
{
    const std::set<std::uint32_t> wanted(codes.begin(), codes.end());
    std::map<std::int64_t, Component*> loaded;
    std::map<std::int64_t, PropertyProvider*> owners;
    Statement rows(db,
                   "SELECT id, guid, floor_key, attr_name, template_name, comp_type, code, parent, part_key"
                   " FROM component ORDER BY id");
    while (rows.Step()) {
        Component* parent = nullptr;
        if (!rows.IsNull(7)) {
            // A part follows its parent, and its own code is not tested. With component 4 of code
            // 7 and its part 9, asking for 7 loads both; asking for 8 skips 4 and therefore 9.
            const auto found = loaded.find(rows.Integer(7));
            if (found == loaded.end()) continue;
            parent = found->second;
        } else if (!wanted.count(static_cast<std::uint32_t>(rows.Integer(6)))) {
            continue;
        }
        auto item = std::make_unique<Component>();
        item->guidText = rows.Text(1);
        item->floorKey = rows.Text(2);
        item->attrName = rows.Text(3);
        item->templateName = rows.Text(4);
        item->type = componentType(rows.Integer(5));
        if (parent)
            parent->parts.emplace(rows.Text(8), item.get());
        else
            out.emplace(item->guidText, item.get());
        // Parts are entered too, unlike sub-templates in readTemplates, so that parts of parts
        // find their parent.
        loaded[rows.Integer(0)] = item.get();
        owners[rows.Integer(0)] = &item->properties;
        pool.components.push_back(std::move(item));
    }
    if (rows.Failed()) return failed(rows, reason);
    return readProperties(db, EZKIMOwner::eComponent, owners, reason);
}

bool readInstallItems(sqlite3* db, std::vector<SZKIMInstallItem>& out, std::string& reason)
{
    // The explicit order is what gives GetItems its stored order; without it sqlite promises none.
    Statement rows(db, "SELECT floor_name, guid, attr_name, attr_text FROM install_item ORDER BY seq");
    while (rows.Step()) out.push_back({rows.Text(0), rows.Text(1), rows.Text(2), rows.Text(3)});
    return !rows.Failed() || failed(rows, reason);
}

bool readFloorKeys(sqlite3* db, std::map<std::wstring, std::wstring>& out, std::string& reason)
{
    // No order is needed, since the map sorts by name.
    Statement rows(db, "SELECT name, key FROM floor");
    while (rows.Step()) out[rows.Text(0)] = rows.Text(1);
    return !rows.Failed() || failed(rows, reason);
}

}  // namespace ZKIMEXPIMP::Interface::detail

/*
 * Implements the lazily made objects of a project and their loads. A getter creates its object in
 * a slot on first use, a load passes the sqlite handle and the shared pool to a row reader, and
 * the outcome goes to the thread's last error text. Release empties the slots for good.
 */
#include "platform/zkimdb/detail/RWProjectObject.h"

#include "platform/zkimdb/detail/LastError.h"

namespace ZKIMEXPIMP::Interface::detail {
namespace {

// Runs a reader into a fresh map; on failure the map stays empty.
template <typename Map, typename Reader>
bool loadInto(Map& map, const Reader& reader)
{
    map.clear();
    std::string reason;
    if (reader(reason)) {
        clearLastError();
        return true;
    }
    // A reader may have added entries before it failed, and a partial result must not be seen.
    map.clear();
    return setLastError(std::move(reason));
}

// The object in `slot`, made on first use when `create` is true.
template <typename Object, typename... Arguments>
Object* lazily(std::unique_ptr<Object>& slot, bool create, Arguments&... arguments)
{
    // The arguments stay references, so collections share the project's own pool instead of
    // getting a copy.
    if (!slot && create) slot = std::make_unique<Object>(arguments...);
    return slot.get();
}

}  // namespace

bool TemplateCollection::Load(const std::list<std::uint32_t>& codes)
{
    // A repeated load makes new items and adds them to the pool; earlier ones stay there, so
    // pointers already handed out remain valid.
    return loadInto(templates_, [&](std::string& reason) { return readTemplates(db_, codes, pool_, templates_, reason); });
}

bool ComponentCollection::Load(const std::list<std::uint32_t>& codes)
{
    return loadInto(components_,
                    [&](std::string& reason) { return readComponents(db_, codes, pool_, components_, reason); });
}

bool InstallCollection::Load()
{
    return loadInto(items_, [&](std::string& reason) { return readInstallItems(db_, items_, reason); });
}

IZKIMInstallCollection* InstallObject::GetInstallCollection(bool create)
{
    return lazily(collection_, create, db_);
}

void FloorKeyObject::FillFloorKeys(std::map<std::wstring, std::wstring>& floorKeys) const
{
    std::string reason;
    // Rows go straight into the caller's map: other entries stay, and an equal floor name is
    // overwritten. With no return value, failure shows only in the last error text.
    if (readFloorKeys(db_, floorKeys, reason))
        clearLastError();
    else
        setLastError(std::move(reason));
}

void RWProjectObject::Release()
{
    released_ = true;
    // The collections refer to the pool and its items, so they are dropped before the pool is
    // emptied.
    install_.reset();
    templates_.reset();
    components_.reset();
    floorKeys_.reset();
    pool_ = ItemPool();
}

IZKIMFloorKeyObject* RWProjectObject::GetFloorKeyObject()
{
    // There is no create flag here: the object is made on demand until Release, after which the
    // empty slot gives null.
    return lazily(floorKeys_, !released_, db_);
}

IZKIMComponentCollection* RWProjectObject::GetComponentCollection(bool create)
{
    return lazily(components_, create && !released_, db_, pool_);
}

IZKIMTemplateCollection* RWProjectObject::GetTemplateCollection(bool create)
{
    return lazily(templates_, create && !released_, db_, pool_);
}

IZKIMInstallObject* RWProjectObject::GetInstallObject(bool create)
{
    return lazily(install_, create && !released_, db_);
}

}  // namespace ZKIMEXPIMP::Interface::detail

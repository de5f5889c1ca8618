/*
 * Keeps one table of scene-object kinds for the whole process. Registration stores an entry and
 * lookup copies one out, both under the table's mutex; Create calls the copied maker after the
 * lock is released.
 */
#include "core/db/model/ModFactory.h"

#include <map>
#include <mutex>

#include "core/db/model/CZKDBMod.h"
#include "core/db/model/detail/ModelKinds.h"

namespace ZKSmartDB {

namespace {

// Starts with the kinds of this module; the upper modules add theirs.
struct Registry
{
    std::mutex mutex;
    std::map<std::wstring, SZKDBModKind> kinds = detail::ModelKinds();
};

Registry& registry()
{
    // Constructed on the first call, so a static initialiser elsewhere can register a kind in any
    // order.
    static Registry instance;
    return instance;
}

}  // namespace

void ModFactory::Register(const std::wstring& type, SZKDBModKind kind)
{
    Registry& reg = registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    reg.kinds[type] = std::move(kind);
}

std::unique_ptr<CZKDBMod> ModFactory::Create(const std::wstring& type, ProjInternal* proj)
{
    SZKDBModKind kind;
    // A registered kind may still have an empty maker, and calling that would throw.
    if (!Find(type, kind) || !kind.make)
        return nullptr;
    return kind.make(proj);
}

bool ModFactory::Find(const std::wstring& type, SZKDBModKind& kind)
{
    Registry& reg = registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    const auto found = reg.kinds.find(type);
    if (found == reg.kinds.end())
        return false;
    kind = found->second;
    return true;
}

}  // namespace ZKSmartDB

#pragma once

// The scene-object kinds by type key: the maker of the kinds that are built
// from stored rows, and the kinds' own placement steps.
#include <functional>
#include <memory>
#include <string>

namespace ZKSmartDB {

class CZKDBAss;
class CZKDBMod;
class ProjInternal;

struct SZKDBModKind
{
    // Builds an empty object of the kind; kinds made only in code have none.
    std::function<std::unique_ptr<CZKDBMod>(ProjInternal* proj)> make;
    // Replaces the assembly's own re-placement in the engine when the project transform changes.
    std::function<void(CZKDBAss& ass)> refreshTransf;
    // A component's move moves the whole object, then refreshTransf places it.
    bool movedByComp = false;
};

// Kinds are registered once, before the first project is opened; lookups may
// come from any thread.
class ModFactory
{
public:
    // Replaces an earlier registration of the key.
    static void Register(const std::wstring& type, SZKDBModKind kind);
    // Null for a key without a maker; keys are compared exactly.
    static std::unique_ptr<CZKDBMod> Create(const std::wstring& type, ProjInternal* proj);
    // False without a registration.
    static bool Find(const std::wstring& type, SZKDBModKind& kind);
};

}  // namespace ZKSmartDB

/*
 * Connects the streaming providers with the object factory by type key, each with a function that
 * makes it for a project. The project's layer operations are set in the same single run.
 */
#include "core/db/providers/RegisterProviderKinds.h"

#include <mutex>

#include "core/db/base/ModTypeKeys.h"
#include "core/db/model/CZKDBAss.h"
#include "core/db/model/ModFactory.h"
#include "core/db/providers/CZKDBMod3DTileProvider.h"
#include "core/db/providers/CZKDBModI3sProvider.h"
#include "core/db/providers/CZKDBModProjProvider.h"
#include "core/db/providers/CZKDBModTileProvider.h"
#include "core/db/providers/CZKDBModZKTileProvider.h"
#include "core/db/providers/detail/ProjLayerOps.h"

namespace ZKSmartDB {

namespace {

// The provider must be constructible from a ProjInternal pointer alone. Hooks other than make keep
// their defaults.
template <class Provider>
SZKDBModKind kindOf()
{
    SZKDBModKind kind;
    kind.make = [](ProjInternal* proj) -> std::unique_ptr<CZKDBMod> { return std::make_unique<Provider>(proj); };
    return kind;
}

}  // namespace

void RegisterProviderKinds()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ModFactory::Register(ModType::k3DTiles, kindOf<CZKDBMod3DTileProvider>());
        ModFactory::Register(ModType::kI3sProvider, kindOf<CZKDBModI3sProvider>());
        ModFactory::Register(ModType::kProjProvider, kindOf<CZKDBModProjProvider>());
        ModFactory::Register(ModType::kTileProvider, kindOf<CZKDBModTileProvider>());
        SZKDBModKind tiles = kindOf<CZKDBModZKTileProvider>();
        // The cast is unchecked and relies on this hook being run only for objects whose mod was
        // made under the key registered below.
        tiles.refreshTransf = [](CZKDBAss& ass) {
            static_cast<CZKDBModZKTileProvider*>(ass.GetMod())->RefreshTileTransf();
        };
        ModFactory::Register(ModType::kZKTileProvider, tiles);
        // Static because only its address is handed over, which has to stay valid after this
        // function returns.
        static CZKDBProjLayerOps layers;
        SetProjLayers(&layers);
    });
}

}  // namespace ZKSmartDB

/*
 * Puts a project store on disk from JSON rows by handing one change set of created rows to the
 * data store.
 */
#include "testing/db/StoreFixture.h"

#include "core/db/store/datastore/CZKDBDataStore.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "testing/db/TestStoreOwner.h"

namespace StoreFixture {

Json Parsed(const std::wstring& text)
{
    Json json;
    Json::Parse(text, json);
    return json;
}

bool WriteStore(const std::wstring& root, const ZKSmartFormat::SZKFTGuid& guid, const Json& projRow,
                const std::vector<Json>& comps, const std::vector<Json>& asses)
{
    ZKSmartDB::CZKDBNetAccess net;
    // The owner and the network client come before the store that is given their addresses, so
    // both outlive it.
    ZKSmartDB::testing::TestStoreOwner owner(&net, root, guid);
    ZKSmartDB::CZKDBDataStore store;
    store.Init(&owner);
    ZKSmartDB::SZKDBChangeSet change;
    change.projRows[ZKSmartDB::ROW_CREATED].push_back(projRow);
    // An empty list adds no entry to the change set.
    if (!comps.empty())
        change.compRows[ZKSmartDB::ROW_CREATED] = comps;
    if (!asses.empty())
        change.assRows[ZKSmartDB::ROW_CREATED] = asses;
    return store.WriteChange(change);
}

}  // namespace StoreFixture

// Reads arbitrary bytes as a component row of the project store, once
// straight from the text and once through the parsed document: where the
// direct read takes the text, the component must keep exactly what the
// document gives it; where it refuses, the component stays untouched.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/db/model/CZKDBComp.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/db/store/datastore/CZKDBDataStore.h"
#include "testing/db/CompSnapshot.h"

namespace {

// A manager offline and one project for the whole run.
struct Host
{
    ZKSmartDB::CZKDBProjMgr mgr;
    ZKSmartDB::CZKDBProj* proj = nullptr;

    Host()
    {
        char pattern[] = "/tmp/zk-comp-row-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        mgr.SetUpdateOnOpen(false);
        ZKSmartFormat::SZKFTGuid guid;
        guid.SetText(L"0a1b2c3d-0000-4000-8000-00000000f002");
        proj = static_cast<ZKSmartDB::CZKDBProj*>(
            mgr.CreateProj(guid, L"rows", L"CIM", {}, CZKTLStrTool::CvtUtf8ToWStr(made ? made : "/tmp")));
        if (!proj)
            abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Host host;
    using ZKSmartDB::testing::CompSnapshot;
    const std::string text(reinterpret_cast<const char*>(data), size);
    ZKSmartDB::CZKDBComp scanned(host.proj);
    const std::string untouched = CompSnapshot(scanned);
    const bool taken = scanned.LoadStoredText(text);
    if (!taken) {
        if (CompSnapshot(scanned) != untouched)
            abort();
        return 0;
    }
    ZKSmartDB::CZKDBComp parsed(host.proj);
    parsed.LoadInfo(ZKSmartDB::CZKDBDataStore::ParseRowText(text));
    if (CompSnapshot(scanned) != CompSnapshot(parsed)) {
        fprintf(stderr, "the direct read differs from the document's for: %s\n", text.c_str());
        abort();
    }
    return 0;
}

// Reads arbitrary bytes as the stored floor configuration of a project, as a
// downloaded project record hands it over, and runs the queries, a matching
// and the writer on what was loaded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <QString>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "framework/bizshared/CFloorInfo.h"

namespace {

const wchar_t kProjectId[] = L"0a1b2c3d-0000-4000-8000-00000000f001";

// The process's manager offline with one BIM project for the whole run.
struct Host
{
    ZKSmartDB::IZKDBProj* proj = nullptr;

    Host()
    {
        char pattern[] = "/tmp/zk-floor-config-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        ZKSmartDB::IZKDBDirector* director = ZKSmartDB::GetIDBDirector();
        director->InitProjMgr(L"");
        ZKSmartDB::IZKDBProjMgr* mgr = director->GetProjMgr();
        mgr->SetUpdateOnOpen(false);
        ZKSmartFormat::SZKFTGuid guid;
        guid.SetText(kProjectId);
        proj = mgr->CreateProj(guid, L"fuzz", L"BIM", {}, QString::fromUtf8(made ? made : "/tmp").toStdWString());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Host host;
    if (!host.proj)
        return 0;
    using namespace BIZSHARED::FLOORINFO;
    host.proj->SetFloorConfig(QString::fromUtf8(reinterpret_cast<const char*>(data), int(size)).toStdWString());
    const QString id = QString::fromWCharArray(kProjectId);
    CFloorInfo info(id, QString());
    info.InitFloorInfo({id});
    const QList<TCustomFloorName> all = info.GetAllFloorInfo();
    for (const TCustomFloorName& floor : all) {
        info.GetFloorInfoByAliasFloor(floor.floorName);
        for (auto entry = floor.mapping.cbegin(); entry != floor.mapping.cend(); ++entry)
            for (const QString& name : entry.value())
                info.GetFloorInfoByRealFloor({entry.key(), name});
    }
    info.SetMatchedFloorInfo(info.GetMatchedFloorInfo());
    info.RemoveVxmProj(id);
    return 0;
}

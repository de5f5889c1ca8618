// Reads arbitrary bytes as a project's document, as the store or the service
// hands it over, and runs what an opened project derives from it: the data-
// version gate, the frame around its centre (UTM, local or a PROJ definition)
// and the conversions between local, geographic and earth-centred values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;

// A manager offline and a project folder for the whole run.
struct Host
{
    ZKSmartDB::CZKDBProjMgr mgr;
    std::wstring root;

    Host()
    {
        char pattern[] = "/tmp/zk-proj-document-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        root = CZKTLStrTool::CvtUtf8ToWStr(made ? made : "/tmp");
        mgr.SetUpdateOnOpen(false);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Host host;
    using ZKSmartTool::CZKTLJson;
    CZKTLJson row;
    CZKTLJson::Parse(CZKTLStrTool::CvtUtf8ToWStr(std::string(reinterpret_cast<const char*>(data), size)), row);
    ZKSmartDB::CZKDBProj proj(&host.mgr);
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(L"0a1b2c3d-0000-4000-8000-00000000f001");
    if (!proj.Init(guid, host.root) || !proj.ParseProjJson(row))
        return 0;
    const CZKIMPosition centre = proj.GetGeoCenter();
    const CZKIMPosition local = proj.CvtGeoToLocal(centre);
    proj.CvtLocalToGeo(local);
    CZKIMTransf transf;
    proj.GetWorldToLocalTransf(proj.GetLocalToWorldTransf(transf));
    CZKIMBoundingBox box;
    box.AddPosition(CZKIMPosition(-10, -10, 0));
    box.AddPosition(CZKIMPosition(10, 10, 5));
    proj.CvtRadianBoxToLocalBox(proj.CvtLocalBoxToRadianBox(box));
    proj.CvtWorldBoxToLocalBox(box);
    return 0;
}

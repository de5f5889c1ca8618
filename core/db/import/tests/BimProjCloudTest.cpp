// Attached BIM projects made from a project-data package and a DWG drawing
// through the BIM manager, re-imported, and uploaded to the cloud service
// and downloaded into a fresh folder unchanged.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/IZKDBComp.h"
#include "core/db/import/ProjImporterHooks.h"
#include "core/db/import/tests/ImportFixture.h"
#include "core/db/import/tests/PackageWriter.h"
#include "core/db/model/ModFactory.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/db/store/datastore/CZKDBDataStore.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "testing/TempDir.h"
#include "testing/db/CloudClientFixture.h"
#include "testing/db/ServiceManager.h"
#include "testing/db/TestMod.h"
#include "testing/db/TestValues.h"

namespace {

using namespace ZKSmartDB;
namespace fake = ZKSmartDB::testing;
namespace fs = std::filesystem;
using ImportTest::BoxComp;
using ImportTest::Narrow;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartFormat::SZKFTGuid;

// A user's copy: a manager logged in to the service with its own root folder.
struct Side
{
    // The login happens in the constructor body, after both members exist, so every Side in a test
    // shares the same service but keeps its files below its own root.
    explicit Side(const std::string& url) { fake::ConnectManager(mgr, url); }
    std::string Error() { return Narrow(mgr.GetLastError()); }
    // Reads the stored records of one kind and keys each by its id, with the whole record
    // serialized as the value. Comparing two such maps ignores the order of reading but notices
    // any field that differs; records with the same id would collapse into the last one read.
    std::map<std::wstring, std::wstring> Rows(const SZKFTGuid& guid, int kind)
    {
        std::vector<ZKSmartTool::CZKTLJson> docs;
        mgr.MakeTempProj(guid, root.wide())->GetDataStore()->ReadRowAry(kind, docs);
        std::map<std::wstring, std::wstring> rows;
        for (const ZKSmartTool::CZKTLJson& doc : docs) rows[doc[L"id"].AsStr()] = doc.Serialize();
        return rows;
    }
    // MD5 of every resource file of the project folder, the stores left out.
    std::map<std::string, std::wstring> Resources(const SZKFTGuid& guid) const
    {
        std::map<std::string, std::wstring> files;
        // The iterator below throws when this folder does not exist, so the project must already
        // have been created or downloaded on this side.
        const fs::path folder = root.path() / Narrow(L"proj_" + guid.GetText());
        // The keys are paths relative to the project folder, since the two sides have different
        // roots and full paths could never match.
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().extension() != ".db3")
                files[fs::relative(entry.path(), folder).string()] = CZKTLStrTool::CalcFileMd5(entry.path().wstring());
        return files;
    }

    // Property values by component name, as the opened project's components load them.
    std::map<std::wstring, std::map<std::wstring, std::wstring>> BimProperties(const SZKFTGuid& guid)
    {
        // A project the manager already holds is used as it is; only otherwise is it opened from
        // the root folder.
        IZKDBProj* proj = mgr.FindProj(guid);
        if (!proj)
            proj = mgr.OpenProj(guid, root.wide());
        EXPECT_NE(proj, nullptr) << Error();
        mgr.LoadProjComp(proj);
        std::vector<IZKDBComp*> comps;
        mgr.GetCompAry(proj, comps, L"");
        std::map<std::wstring, std::map<std::wstring, std::wstring>> values;
        for (IZKDBComp* comp : comps) {
            BimPropertyMap props;
            // A component without properties gets no entry at all, because its name is inserted
            // only inside the loop over the properties. Components of the same name would share
            // one entry.
            comp->LoadBimProperty(props);
            for (const auto& [key, property] : props) values[comp->GetName()][key] = property.value;
        }
        return values;
    }

    // Declared before the manager, so the manager is destroyed first, while its root folder object
    // still exists.
    TempDir root{"zkdb-bim-side"};
    CZKDBProjMgr mgr;
};

class BimProjCloud : public fake::CloudClientTest
{
protected:
    static void SetUpTestSuite()
    {
        // Runs once, before the first test of the suite, because the tests create projects through
        // these importers.
        InstallProjImporters();
        SZKDBModKind kind;
        // The factory is shared by the whole process, so the kind is registered only if nothing
        // else has done it yet.
        if (!ModFactory::Find(L"ZKTILE_PROVIDER", kind))
            fake::TestMod::Register(L"ZKTILE_PROVIDER");
    }

    // Every package holds the same two components, A and B; only the name differs. The tests rely
    // on this when they count two components and look up A.
    std::wstring Package(const std::string& name)
    {
        return ImportTest::PackFolder(
            ImportTest::WritePackageFiles(sources, name, {{BoxComp(L"A", 0), BoxComp(L"B", 2)}, L"土建", true}));
    }

    TempDir sources{"zkdb-bim-sources"};
};

}  // namespace

TEST_F(BimProjCloud, PackagesAndDrawingsBecomeAttachedProjectsThatTravelThroughTheService)
{
    // Both sides talk to one server; a makes and uploads, b starts with an empty root and only
    // downloads.
    Side a(server_.Url()), b(server_.Url());
    auto* host = static_cast<CZKDBProj*>(
        a.mgr.CreateProj(fake::TestGuid(1), L"city", L"BIM", CZKIMPosition(121.5, 31.2, 0), a.root.wide()));
    ASSERT_NE(host, nullptr) << a.Error();
    IZKDBBimMgr* bim = host->GetBimMgr();
    ASSERT_NE(bim, nullptr);

    // The same kind of package is imported once as a model and once as tiles, and a drawing
    // follows as the third source.
    IZKDBProj* model = bim->CreateBimProj(Package("tower"), SZKDBImptZkgOpt(), L"MODEL");
    ASSERT_NE(model, nullptr) << a.Error();
    IZKDBProj* tiles = bim->CreateBimProj(Package("tiles"), SZKDBImptZkgOpt(), L"3DTILES");
    ASSERT_NE(tiles, nullptr) << a.Error();
    IZKDBProj* drawing = bim->CreateBimProj(
        CZKTLStrTool::CvtUtf8ToWStr(DWGWORKS_TEST_DATA "/fixture-r2000.dwg"), SZKDBImptZkgOpt(), L"DWG");
    ASSERT_NE(drawing, nullptr) << a.Error();
    EXPECT_NE(drawing->GetFloorConfig().find(L"WALL"), std::wstring::npos);
    // The guid is copied before the re-import, which takes the old project out of the BIM manager;
    // model is not used after that.
    const SZKFTGuid replaced = model->GetGuid();
    IZKDBProj* reimported = bim->ReimportBimProj(replaced, Package("tower2"), SZKDBImptZkgOpt(), L"MODEL");
    ASSERT_NE(reimported, nullptr) << a.Error();
    EXPECT_FALSE(bim->HasBimProj(replaced));
    for (IZKDBProj* proj : {reimported, tiles, drawing}) EXPECT_TRUE(bim->HasBimProj(proj->GetGuid()));

    std::vector<IZKDBComp*> comps;
    a.mgr.GetCompAry(reimported, comps, L"");
    // Just A and B of the second package; a larger count would mean that components of the
    // replaced project were carried over.
    ASSERT_EQ(comps.size(), 2u);
    // Saving comes before the upload and before Rows, which reads the records from the data store
    // and not from the open objects.
    ASSERT_TRUE(a.mgr.SaveChange()) << a.Error();

    for (IZKDBProj* proj : {reimported, drawing}) {
        const SZKFTGuid guid = proj->GetGuid();
        SCOPED_TRACE(Narrow(guid.GetText()));
        ASSERT_TRUE(a.mgr.UploadProj(guid, a.root.wide(), false, nullptr)) << a.Error();
        ASSERT_TRUE(b.mgr.DownloadProj(guid, b.root.wide())) << b.Error();
        for (const int kind : {KIND_PROJ, KIND_COMP, KIND_ASS}) {
            SCOPED_TRACE(kind);
            EXPECT_EQ(a.Rows(guid, kind), b.Rows(guid, kind));
        }
        const auto resources = a.Resources(guid);
        // Two empty maps would compare equal too, so the comparison below only means something
        // with at least one resource.
        EXPECT_FALSE(resources.empty());
        EXPECT_EQ(resources, b.Resources(guid));
    }
    // The BIM properties stay on the service until a component asks for them.
    EXPECT_EQ(a.Rows(reimported->GetGuid(), KIND_BIMPROP).size(), 1u);
    EXPECT_EQ(a.BimProperties(reimported->GetGuid()), b.BimProperties(reimported->GetGuid()));
    // The literal value shows that the equal maps above are not merely both empty; at() throws,
    // and so fails the test, if the component or the property is missing.
    EXPECT_EQ(b.BimProperties(reimported->GetGuid()).at(L"A").at(L"Height"), L"3000");
}

TEST_F(BimProjCloud, AModelMadeFromAPackageKeepsItsResultBoxThroughTheService)
{
    Side a(server_.Url()), b(server_.Url());
    auto* host = static_cast<CZKDBProj*>(
        a.mgr.CreateProj(fake::TestGuid(1), L"city", L"BIM", CZKIMPosition(121.5, 31.2, 0), a.root.wide()));
    ASSERT_NE(host, nullptr) << a.Error();
    SZKDBImptZkgOpt options;
    options.setProjInfo = 1;
    IZKDBProj* model = host->GetBimMgr()->CreateBimProj(Package("tower"), options, L"MODEL");
    ASSERT_NE(model, nullptr) << a.Error();
    CZKIMBoundingBox made;
    ASSERT_TRUE(model->GetBimResBox(made));
    const std::wstring param = model->GetParam(L"Param_BimResBox");
    ASSERT_TRUE(a.mgr.SaveChange()) << a.Error();

    const SZKFTGuid guid = model->GetGuid();
    // Only the host is uploaded and downloaded, yet b opens the model by the model's own guid, so
    // an attached project must be reachable through its host.
    ASSERT_TRUE(a.mgr.UploadProj(host->GetGuid(), a.root.wide(), false, nullptr)) << a.Error();
    ASSERT_TRUE(b.mgr.DownloadProj(host->GetGuid(), b.root.wide())) << b.Error();
    IZKDBProj* down = b.mgr.OpenProj(guid, b.root.wide());
    ASSERT_NE(down, nullptr) << b.Error();
    // The stored text is compared first, then the box read from it; the corner points must match
    // exactly, without a tolerance.
    EXPECT_EQ(down->GetParam(L"Param_BimResBox"), param);
    CZKIMBoundingBox read;
    ASSERT_TRUE(down->GetBimResBox(read));
    EXPECT_EQ(read.LowPt(), made.LowPt());
    EXPECT_EQ(read.HighPt(), made.HighPt());
}

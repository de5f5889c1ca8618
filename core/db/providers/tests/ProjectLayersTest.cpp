// The project's layer operations on the real project manager: every
// streaming provider kind added to a project, saved, closed and reopened
// comes back from its stored row and reads its service again.
#include <map>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/ModTypeKeys.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/providers/CZKDBMod3DTileProvider.h"
#include "core/db/providers/CZKDBModProjProvider.h"
#include "core/db/providers/CZKDBModTileProvider.h"
#include "core/db/providers/CZKDBModZKTileProvider.h"
#include "core/db/providers/tests/ProviderEngineFixture.h"
#include "core/tool/util/CZKTLJson.h"
#include "testing/db/I3sLayerWriter.h"
#include "testing/db/TestValues.h"
#include "tools/sample_data/TiledCity.h"

namespace ProviderTest {
namespace {

// The layer "city" and the set "EPSG:4326" name the one entry of the seed in
// ProviderEngineFixture.cpp. The address comes from the running service, so it can be built only
// after the global environment has started.
std::wstring MapUrl()
{
    return fake::Wide(Server().Url() +
                      "/wmts?service=WMTS&version=1.0.0&layer=city&style=default&tilematrixset=EPSG:4326"
                      "&format=image/png");
}

// Digits after the decimal point.
std::size_t Decimals(const std::wstring& text)
{
    // The first point counts: in "12.345000" it stands at index 2 of 9 characters, so 9 - 2 - 1
    // gives 6.
    const std::size_t point = text.find(L'.');
    return point == std::wstring::npos ? 0 : text.size() - point - 1;
}

// Turns the saved information of a mod into text, so that its state before closing and after
// reopening can be compared as plain strings. A failed SaveInfo is recorded without stopping the
// test.
std::wstring Row(const CZKDBMod& mod)
{
    ZKSmartTool::CZKTLJson json;
    EXPECT_TRUE(mod.SaveInfo(json)) << mod.GetType();
    return json.Serialize();
}

class ProjectLayers : public ProviderEngineFixture
{
protected:
    void SetUp() override
    {
        // The director enters the provider kinds and the layer operations.
        ASSERT_NE(ZKSmartDB::GetIDBDirector(), nullptr);
        // The base SetUp has to run before the files are written, because ProjFolderPath asks the
        // project it creates for its folder name.
        ProviderEngineFixture::SetUp();
        std::string error;
        // The same city is written twice: here for the provider that reads over HTTP, and below in
        // the project's own folder for the one that reads files.
        ASSERT_TRUE(city.Write(ServedFolder("layers-city"), error)) << error;
        ASSERT_TRUE(fake::SI3sLayerWriter::Grid(2, 2000.0, 2, 1500.0).Write(ServedFolder("layers-i3s"), error))
            << error;
        ASSERT_TRUE(city.Write(ProjFolderPath("zktiles"), error)) << error;
    }

    // The provider of each kind in the project's assemblies.
    std::map<std::wstring, CZKDBMod*> ProvidersByType(IZKDBProj* project) const
    {
        // Assemblies whose mod is no provider are passed over. When a kind turns up twice, emplace
        // keeps the first and returns false, which fails the expectation. The pointers refer to
        // mods of the project as it is open now, so the map has to be gathered anew after
        // reopening.
        std::vector<CZKDBAss*> asses;
        mgr->GetProjAssList(project, asses);
        std::map<std::wstring, CZKDBMod*> found;
        for (CZKDBAss* ass : asses)
            if (ModType::IsProviderType(ass->GetMod()->GetType()))
                EXPECT_TRUE(found.emplace(ass->GetMod()->GetType(), ass->GetMod()).second)
                    << "one provider of the kind";
        return found;
    }

    // Four blocks: the layers, not the streaming, are under test here.
    fake::STiledCity city = [] {
        // Columns and rows are reduced; longitude and latitude keep their defaults, and the test
        // compares the project's centre with them.
        fake::STiledCity small;
        small.columns = 10;
        small.rows = 10;
        return small;
    }();
};

TEST_F(ProjectLayers, EachLayerKindIsSavedAndComesBackWhenTheProjectReopens)
{
    IZKDBComp* tileset = proj->Add3DTiles(ServedUrl("layers-city"), true);
    ASSERT_NE(tileset, nullptr) << mgr->GetLastError();
    EXPECT_EQ(tileset->GetType(), L"Type_Qxsy");
    EXPECT_EQ(tileset->GetParam(L"sourceUrl"), ServedUrl("layers-city"));
    EXPECT_EQ(Decimals(tileset->GetParam(L"qxsyLength")), 6u);
    EXPECT_GT(std::stod(tileset->GetParam(L"qxsyWidth")), 500.0);
    // The fixture creates the project at (0, 0, 0), so a centre near the city shows that adding
    // the tileset moved it.
    EXPECT_NEAR(proj->GetGeoCenter().GetX(), city.longitude, 0.01) << "the project moved to the tileset";
    EXPECT_NEAR(proj->GetGeoCenter().GetY(), city.latitude, 0.01);

    // Added after the tileset so that a centre still at the city's longitude shows this layer did
    // not move the project.
    IZKDBComp* layer = proj->AddI3sLayer(ServedUrl("layers-i3s"), false, true);
    ASSERT_NE(layer, nullptr) << mgr->GetLastError();
    EXPECT_EQ(layer->GetType(), L"Type_I3s");
    EXPECT_NEAR(proj->GetGeoCenter().GetX(), city.longitude, 0.01) << "left where it was";

    IZKDBComp* tiles = proj->AddTileLayer(L"", MapUrl(), false);
    ASSERT_NE(tiles, nullptr) << mgr->GetLastError();
    EXPECT_EQ(tiles->GetType(), L"Type_Tile");
    EXPECT_EQ(tiles->GetParam(L"sourceUrl"), MapUrl());
    EXPECT_EQ(tiles->GetParam(L"terUrl"), L"") << "no terrain given";

    // Layers that cannot be made leave nothing behind.
    EXPECT_EQ(proj->AddTileLayer(L"", L"", false), nullptr);
    EXPECT_EQ(proj->Add3DTiles(L"", false), nullptr);
    EXPECT_EQ(proj->Add3DTiles(ServedUrl("no-such-layer"), false), nullptr);
    EXPECT_EQ(proj->AddI3sLayer(ServedUrl("no-such-layer"), false, true), nullptr);

    // ProjFolder ends in a slash, so the file name is appended directly. The path is a resource
    // path below the project and leads to the copy that SetUp wrote there.
    auto* own = new CZKDBModZKTileProvider(proj);
    ASSERT_TRUE(own->SetTilesetPath(ProjFolder("zktiles") + L"tileset.json"));
    mgr->AddMod(proj, own);
    // A second project in the same root folder gives the project provider something to refer to;
    // the project under test keeps the number 9100.
    ASSERT_NE(mgr->CreateProj(fake::TestGuid(9101), L"related", L"CIM", CZKIMPosition(121.5, 31.2, 0), temp.wide()),
              nullptr);
    auto* related = new CZKDBModProjProvider(proj);
    related->SetRelProjGuid(fake::TestGuid(9101));
    related->SetDecalZOrder(5);
    mgr->AddMod(proj, related);

    // Five kinds were added with success. This count also checks the four refused calls above: a
    // leftover of a kind already present would fail the duplicate check in ProvidersByType, and
    // one of a new kind would raise the count.
    const std::map<std::wstring, CZKDBMod*> made = ProvidersByType(proj);
    ASSERT_EQ(made.size(), 5u);
    // The rows are taken before CloseProj, as the mods in "made" must not be used once their
    // project is closed.
    std::map<std::wstring, std::wstring> rows;
    for (const auto& [type, mod] : made)
        rows[type] = Row(*mod);
    ASSERT_TRUE(mgr->SaveChange()) << mgr->GetLastError();
    ASSERT_TRUE(mgr->CloseProj(fake::TestGuid(9100)));

    // The fixture's own pointer is replaced, so that TearDown hides the reopened project and not
    // the closed one. If opening fails it is null and TearDown skips the hiding.
    proj = static_cast<CZKDBProj*>(mgr->OpenProj(fake::TestGuid(9100), temp.wide()));
    ASSERT_NE(proj, nullptr) << mgr->GetLastError();
    const std::map<std::wstring, CZKDBMod*> back = ProvidersByType(proj);
    for (const wchar_t* type : {ModType::k3DTiles, ModType::kI3sProvider, ModType::kTileProvider,
                                ModType::kZKTileProvider, ModType::kProjProvider}) {
        // This must be a fatal check, since at() on the next line throws for a kind that is
        // absent.
        ASSERT_EQ(back.count(type), 1u) << "no provider " << fake::Narrow(type) << " after reopening";
        EXPECT_EQ(Row(*back.at(type)), rows[type]) << fake::Narrow(type);
    }
    std::vector<IZKDBComp*> comps;
    mgr->LoadProjComp(proj);
    mgr->GetCompAry(proj, comps, L"Type_Qxsy");
    ASSERT_EQ(comps.size(), 1u);
    EXPECT_EQ(comps.front()->GetParam(L"sourceUrl"), ServedUrl("layers-city"));

    // Shown again, each reads its service or files anew.
    Update()->ShowProj(proj);
    // The casts rely on the map's keys, which are the types the mods report themselves. The length
    // and the matrix set are polled over engine frames, because showing the project does not mean
    // that they have been read yet.
    auto* tilesetBack = static_cast<CZKDBMod3DTileProvider*>(back.at(ModType::k3DTiles));
    auto* tilesBack = static_cast<CZKDBModTileProvider*>(back.at(ModType::kTileProvider));
    ASSERT_TRUE(FramesUntil([&] { return tilesetBack->Get3DTileLength() > 500.0 && tilesBack->GetMapTileMatrixSet(); }))
        << fake::Narrow(mgr->GetLastError());
    EXPECT_EQ(static_cast<CZKDBModProjProvider*>(back.at(ModType::kProjProvider))->GetDecalZOrder(), 5);
}

}  // namespace
}  // namespace ProviderTest

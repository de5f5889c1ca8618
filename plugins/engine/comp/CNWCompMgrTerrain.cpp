// Terrain holes, cover and flatten regions, water surfaces and the tile
// borders of a project's streaming providers.
#include <memory>
#include <vector>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/base/ModTypeKeys.h"
#include "core/db/model/CZKDBModWaterMesh.h"
#include "core/db/providers/CZKDBMod3DTileProvider.h"
#include "core/db/providers/CZKDBModTileProvider.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "platform/geomodel/CZKIMGeoModelConfig.h"
#include "platform/geomodel/CZKIMPolyline.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"
#include "plugins/engine/comp/CNWComp.h"
#include "plugins/engine/comp/CNWCompMgr.h"
#include "plugins/engine/comp/CompGuids.h"
#include "plugins/engine/comp/CompKinds.h"
#include "plugins/engine/comp/CompProjects.h"

namespace QORA {
namespace UNIGINE {

namespace {

using ZKSmartDB::CZKDBMod;
using ZKSmartDB::CZKDBMod3DTileProvider;
using ZKSmartDB::CZKDBModTileProvider;
using ZKSmartPyramid::SZKTLBorderInfo;
using ZKSmartPyramid::SZKTLHoleInfo;

// Bits of the kinds argument, combined with |: 1 | 4 = 5 selects both provider kinds, and a value
// with neither bit selects none.
constexpr int kTileProviderBit = 1;
constexpr int k3DTilesBit = 4;
// Distance by which a cover reaches below the lowest point of its region; a flatten region does
// not use it.
constexpr double kCoverDepth = 4.0;

// Guards the static_casts to CZKDBModTileProvider in this code. Mods that fail the test are tried
// with dynamic_cast instead.
bool IsTileProvider(CZKDBMod* mod)
{
    return mod->GetType() == ZKSmartDB::ModType::kTileProvider;
}

std::vector<CZKDBMod*> ModsOf(ZKSmartDB::IZKDBProjMgr* dbMgr, ZKSmartDB::IZKDBProj* project, const wchar_t* type)
{
    std::vector<CZKDBMod*> mods;
    dbMgr->GetModAry(project, mods, type);
    return mods;
}

// Map-tile providers first, then the 3D Tiles providers.
std::vector<CZKDBMod*> HoleProviders(ZKSmartDB::IZKDBProjMgr* dbMgr, ZKSmartDB::IZKDBProj* project, int kinds)
{
    std::vector<CZKDBMod*> providers;
    if (kinds & kTileProviderBit) providers = ModsOf(dbMgr, project, ZKSmartDB::ModType::kTileProvider);
    if (kinds & k3DTilesBit) {
        const std::vector<CZKDBMod*> tiles = ModsOf(dbMgr, project, ZKSmartDB::ModType::k3DTiles);
        providers.insert(providers.end(), tiles.begin(), tiles.end());
    }
    return providers;
}

// True only if the provider took the hole. The wall image is set after the hole exists under guid,
// and only on map-tile providers; for 3D Tiles wallImage is ignored. A mod of neither class gives
// false.
bool AddHoleTo(CZKDBMod* provider, const ZKSmartFormat::SZKFTGuid& guid, const SZKTLHoleInfo& hole, bool haveWall,
               const QString& wallImage)
{
    if (IsTileProvider(provider)) {
        auto* tiles = static_cast<CZKDBModTileProvider*>(provider);
        if (!tiles->AddHole(guid, hole, haveWall)) return false;
        tiles->SetHoleWallImage(guid, wallImage.toStdWString());
        return true;
    }
    auto* tiles = dynamic_cast<CZKDBMod3DTileProvider*>(provider);
    return tiles && tiles->AddHole(guid, hole, haveWall);
}

void RefreshHoles(CZKDBMod* provider)
{
    if (IsTileProvider(provider))
        static_cast<CZKDBModTileProvider*>(provider)->RefreshHole();
    else if (auto* tiles = dynamic_cast<CZKDBMod3DTileProvider*>(provider))
        tiles->RefreshHole();
}

// The horizontal rectangles of the two footprints overlap.
bool FootprintsOverlap(const SZKTLBorderInfo& a, const SZKTLBorderInfo& b)
{
    // Each point is entered at z 0 and at z -1, so both boxes get the same thickness and height
    // cannot decide the result. Borders at z 5 and z 100 that span x 0 to 10 and x 5 to 15 overlap
    // if their y ranges do. The boxes follow the axes, so a slanted or L-shaped outline counts
    // with its whole enclosing rectangle.
    auto footprint = [](const SZKTLBorderInfo& border) {
        CZKIMBoundingBox box;
        for (const CZKIMPosition& p : border.border) {
            box.AddPosition(CZKIMPosition(p.GetX(), p.GetY(), 0.0));
            box.AddPosition(CZKIMPosition(p.GetX(), p.GetY(), -1.0));
        }
        return box;
    };
    return footprint(a).IsOverlap(footprint(b), ZKIM::CZKIMGeoModelConfig::getabs());
}

// Sets the border of guid on every 3D Tiles provider whose own border it overlaps.
void ApplyBorder(const std::vector<CZKDBMod*>& providers, const ZKSmartFormat::SZKFTGuid& guid,
                 const SZKTLBorderInfo& overlapTest, const SZKTLBorderInfo& border, bool flatten)
{
    // Two borders are passed because the outline used for the overlap test may differ from the one
    // stored: CreateBorderComp tests with the world border and stores the ground border. Providers
    // that do not overlap are left untouched.
    for (CZKDBMod* mod : providers) {
        auto* provider = dynamic_cast<CZKDBMod3DTileProvider*>(mod);
        if (!provider) continue;
        SZKTLBorderInfo own;
        provider->GetBorderInfo(own);
        if (!FootprintsOverlap(overlapTest, own)) continue;
        // Guids and borders are parallel arrays, here with one element each. The border is set
        // before its flags, which refer to it by the same guid.
        provider->SetBorderInfoAry({guid}, {border});
        provider->SetBorderFlatten({guid}, flatten);
        if (flatten) provider->SetBorderSelected({guid}, false);
    }
}

// The region's local border moved by its transform onto the ground plane.
SZKTLBorderInfo GroundBorder(IComp* region)
{
    SZKTLBorderInfo border;
    region->GetLocalBorderInfo(border);
    CZKTLGeoTool::TransfPtAryOnXOY(region->GetTransf(), border.border);
    return border;
}

// Drops the z of the points; the vertical range of the border is carried by its height and bottom
// fields.
void FlattenPoints(SZKTLBorderInfo& border)
{
    for (CZKIMPosition& p : border.border) p.SetZ(0.0);
}

}  // namespace

// Cuts the region's outline into each selected provider and makes one component per provider that
// accepts it. With kinds 5, two map-tile providers and one 3D Tiles provider, up to three guids
// come back.
QStringList CNWCompMgr::CreateTerrainHoleComp(const QString& projGuid, const QString& regionGuid,
                                              const QString& wallImage, int kinds, bool haveWall)
{
    Lock lock(m_registryMutex);
    QStringList created;
    const CompProjects::ProjectContext context = CompProjects::ContextOf(projGuid);
    IComp* region = m_registry.SharedComp(regionGuid).get();
    if (!context.record || !context.dbProject || !context.dbMgr) {
        Refuse(NotLoaded(projGuid));
        return created;
    }
    if (!region) {
        Refuse(NoComp(regionGuid));
        return created;
    }
    // Read while the region still has its transform. This placed outline goes to the components,
    // the untransformed one below to the providers.
    SZKTLBorderInfo world;
    region->GetBorderInfo(world);

    // The outline as it lies without the region's transform, with that transform.
    SZKTLHoleInfo hole;
    // The transform is saved in hole first, because the region's own is then reset to read the
    // bare outline and restored from this copy. No return may be put between the reset and the
    // restore, or the region would stay without its transform.
    hole.transf = region->GetTransf();
    region->SetTransf(CZKIMTransf(), false);
    region->GetBorderInfo(hole);
    region->SetTransf(hole.transf, false);

    const std::vector<CZKDBMod*> providers = HoleProviders(context.dbMgr, context.dbProject, kinds);
    for (CZKDBMod* provider : providers) {
        // The component is created before the hole because its guid is the key under which the
        // provider stores the hole.
        ZKSmartDB::IZKDBComp* dbComp = context.dbMgr->CreateComp(context.dbProject);
        if (!dbComp) continue;
        const ZKSmartFormat::SZKFTGuid guid = dbComp->GetGuid();
        if (!AddHoleTo(provider, guid, hole, haveWall, wallImage)) {
            // Undoes the component when the provider declines. Register has not run yet, so the
            // registry needs no cleanup, and the loop goes on with the next provider.
            context.dbMgr->RemoveComp(guid);
            continue;
        }
        CNWComp* comp = Register(projGuid, dbComp);
        dbComp->SetBorderInfo(world);
        comp->SetName(QStringLiteral("地形洞"), true);
        comp->SetInnerType(CompKinds::kHole);
        comp->SetType(CompKinds::kHole, true);
        created.append(comp->GetGuid());
    }
    // One accepted hole is enough for success; Refuse is called only when none was taken. The
    // refresh waits until all holes are in, so it runs once per provider.
    if (created.isEmpty())
        Refuse(QStringLiteral("no provider of the kinds took the hole"));
    else
        for (CZKDBMod* provider : providers) RefreshHoles(provider);
    return created;
}

// Shared body of CreateCoverComp and CreateFlattenComp. It takes no lock itself: both hold
// m_registryMutex when they call it, and a further caller must do the same.
IComp* CNWCompMgr::CreateBorderComp(const QString& projGuid, const QString& regionGuid, float height, bool flatten,
                                    bool notify)
{
    const CompProjects::ProjectContext context = CompProjects::ContextOf(projGuid);
    IComp* region = m_registry.SharedComp(regionGuid).get();
    if (!context.record || !context.dbProject || !context.dbMgr) return Refuse(NotLoaded(projGuid));
    if (!region) return Refuse(NoComp(regionGuid));
    const std::vector<CZKDBMod*> providers = ModsOf(context.dbMgr, context.dbProject, ZKSmartDB::ModType::k3DTiles);
    // Checked before the database component is created, so this refusal leaves nothing to undo.
    if (providers.empty()) return Refuse(QStringLiteral("no 3D Tiles layer to lay the border on"));

    SZKTLBorderInfo world;
    region->GetBorderInfo(world);
    SZKTLBorderInfo ground = GroundBorder(region);
    CZKIMBoundingBox box;
    region->GetBorderBox(box);
    // For a region whose lowest z is 10, a flatten gives 10 and a cover 10 - 4 = 6. The condition
    // covers the whole expression, so an empty box gives 0 in both cases.
    const double bottom = box.IsEmpty() ? 0.0 : box.LowPt().GetZ() - (flatten ? 0.0 : kCoverDepth);
    // Goes over pointers so that both borders are changed in place and end up with the same
    // vertical range.
    for (SZKTLBorderInfo* border : {&world, &ground}) {
        border->height = double(height);
        border->bottom = bottom;
        FlattenPoints(*border);
    }
    ZKSmartDB::IZKDBComp* dbComp = context.dbMgr->CreateComp(context.dbProject);
    if (!dbComp) return RefuseByDb(context.dbMgr);
    // Providers outside the footprint are skipped in here, and the component is created and
    // registered even if none of them overlaps.
    ApplyBorder(providers, dbComp->GetGuid(), world, ground, flatten);

    CNWComp* comp = Register(projGuid, dbComp);
    dbComp->SetBorderInfo(world);
    const QString& kind = flatten ? CompKinds::kFlatten : CompKinds::kCover;
    comp->SetName(flatten ? QStringLiteral("压平") : QStringLiteral("掩模"), true);
    comp->SetInnerType(kind);
    comp->SetType(kind, true);
    NotifyAdded(projGuid, comp, notify);
    return comp;
}

// Passes flatten as false and holds the lock CreateBorderComp relies on; CreateFlattenComp does
// the same with true.
IComp* CNWCompMgr::CreateCoverComp(const QString& projGuid, const QString& regionGuid, const float& height,
                                   bool notify)
{
    Lock lock(m_registryMutex);
    return CreateBorderComp(projGuid, regionGuid, height, false, notify);
}

IComp* CNWCompMgr::CreateFlattenComp(const QString& projGuid, const QString& regionGuid, const float& height,
                                     bool notify)
{
    Lock lock(m_registryMutex);
    return CreateBorderComp(projGuid, regionGuid, height, true, notify);
}

// Makes a level surface: the outline is the region's local border moved by its transform, and each
// point is then set to the bottom value of the world border.
IComp* CNWCompMgr::CreateWaterMeshComp(const QString& projGuid, const QString& regionGuid, bool notify)
{
    Lock lock(m_registryMutex);
    const CompProjects::ProjectContext context = CompProjects::ContextOf(projGuid);
    IComp* region = m_registry.SharedComp(regionGuid).get();
    if (!context.record || !context.dbProject || !context.dbMgr) return Refuse(NotLoaded(projGuid));
    if (!region) return Refuse(NoComp(regionGuid));
    SZKTLBorderInfo world;
    region->GetBorderInfo(world);
    SZKTLBorderInfo ground = GroundBorder(region);
    for (CZKIMPosition& p : ground.border) p.SetZ(world.bottom);
    ZKIM::GeometryPrimitiveResource::CZKIMPolyline outline;
    outline.SetPointVec(ground.border);

    auto* water = new ZKSmartDB::CZKDBModWaterMesh();
    // The project receives the surface before its component exists, the reverse of the primitive
    // shapes. A failure after this point therefore has to take it out again with RemoveMod.
    context.dbMgr->AddMod(context.dbProject, water);
    water->SetPolygon(outline);
    ZKSmartDB::IZKDBComp* dbComp = context.dbMgr->CreateCompByMod(water, context.dbProject);
    if (!dbComp) {
        // The water surface would stay in the project without a component.
        context.dbMgr->RemoveMod(water->GetGuid());
        return RefuseByDb(context.dbMgr);
    }
    water->AddComp(dbComp);
    dbComp->SetVisible(true);
    // Types and name are written to the database component before Register and NotifyAdded, so
    // both work on a finished component.
    dbComp->SetType(CompKinds::kWaterMesh.toStdWString());
    dbComp->SetInnerType(CompKinds::kWaterMesh.toStdWString());
    dbComp->SetName(L"水");
    water->RebuildDraw();
    CNWComp* comp = Register(projGuid, dbComp);
    NotifyAdded(projGuid, comp, notify);
    return comp;
}

// Puts holes that already have guids on all providers of both kinds. Creates no components, and a
// provider that declines a hole is passed over silently.
void CNWCompMgr::AddTerrainHoles(const QString& projGuid, const QMap<QString, STerrainHoleItem>& holes)
{
    Lock lock(m_registryMutex);
    const CompProjects::ProjectContext context = CompProjects::ContextOf(projGuid);
    if (!context.dbProject || !context.dbMgr) return;
    for (CZKDBMod* provider : HoleProviders(context.dbMgr, context.dbProject, kTileProviderBit | k3DTilesBit))
        for (auto it = holes.begin(); it != holes.end(); ++it)
            AddHoleTo(provider, GuidOf(it.key()), it->holeInfo, it->haveWall, it->wallImage);
}

void CNWCompMgr::RemoveTerrainHoles(const QString& projGuid, const QStringList& holeGuids)
{
    Lock lock(m_registryMutex);
    const CompProjects::ProjectContext context = CompProjects::ContextOf(projGuid);
    if (!context.dbProject || !context.dbMgr) return;
    const std::vector<CZKDBMod*> providers =
        HoleProviders(context.dbMgr, context.dbProject, kTileProviderBit | k3DTilesBit);
    // A guid does not tell which provider holds its hole, so each one is removed from each
    // provider. Two providers and three guids make six removals, followed by one refresh per
    // provider.
    for (CZKDBMod* provider : providers)
        for (const QString& guid : holeGuids) {
            if (IsTileProvider(provider))
                static_cast<CZKDBModTileProvider*>(provider)->RemoveHole(GuidOf(guid));
            else if (auto* tiles = dynamic_cast<CZKDBMod3DTileProvider*>(provider))
                tiles->RemoveHole(GuidOf(guid));
        }
    for (CZKDBMod* provider : providers) RefreshHoles(provider);
}

// The given border serves both as the overlap test and as the border stored, so it must already be
// in the coordinates the providers report for their own.
void CNWCompMgr::ApplyTilesBorders(const QString& projGuid, const QMap<QString, SZKTLBorderInfo>& borders,
                                   bool flatten)
{
    Lock lock(m_registryMutex);
    if (borders.isEmpty()) return;
    const CompProjects::ProjectContext context = CompProjects::ContextOf(projGuid);
    if (!context.dbProject || !context.dbMgr) return;
    const std::vector<CZKDBMod*> providers = ModsOf(context.dbMgr, context.dbProject, ZKSmartDB::ModType::k3DTiles);
    for (auto it = borders.begin(); it != borders.end(); ++it)
        ApplyBorder(providers, GuidOf(it.key()), it.value(), it.value(), flatten);
}

// Overwrites the borders stored under these guids with default-constructed ones on each 3D Tiles
// provider, without an overlap test.
void CNWCompMgr::SetTilesBorders(const QString& projGuid, const QStringList& borderGuids)
{
    Lock lock(m_registryMutex);
    const CompProjects::ProjectContext context = CompProjects::ContextOf(projGuid);
    if (!context.dbProject || !context.dbMgr) return;
    std::vector<ZKSmartFormat::SZKFTGuid> guids;
    for (const QString& guid : borderGuids) guids.push_back(GuidOf(guid));
    // One blank border per guid, since SetBorderInfoAry takes the two arrays as pairs: three guids
    // need three borders.
    const std::vector<SZKTLBorderInfo> none(guids.size());
    for (CZKDBMod* mod : ModsOf(context.dbMgr, context.dbProject, ZKSmartDB::ModType::k3DTiles))
        if (auto* provider = dynamic_cast<CZKDBMod3DTileProvider*>(mod)) provider->SetBorderInfoAry(guids, none);
}

}  // namespace UNIGINE
}  // namespace QORA

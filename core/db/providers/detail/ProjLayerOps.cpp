/*
 * Adds streaming layers to a project and can place two sample holes in a 3D Tiles layer. The three
 * add operations take the same path: make a provider, let it read the URL into a folder of its
 * own, register it with a new component, move the project's centre if asked, and rebuild the
 * component last. Until the read succeeds a unique_ptr holds the provider, so a failure destroys
 * it and leaves just the error text in the project.
 */
#include "core/db/providers/detail/ProjLayerOps.h"

#include <iomanip>
#include <locale>
#include <sstream>
#include <vector>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/ModTypeKeys.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/db/providers/CZKDBMod3DTileProvider.h"
#include "core/db/providers/CZKDBModI3sProvider.h"
#include "core/db/providers/CZKDBModTileProvider.h"
#include "core/db/providers/detail/ProviderPaths.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

namespace {

// Registers the provider with a new component of the type that stands for it.
IZKDBComp* registerLayer(CZKDBProj& proj, CZKDBMod* provider, const std::wstring& type, const std::wstring& url)
{
    IZKDBProjMgr* mgr = proj.GetProjMgr();
    IZKDBComp* comp = mgr->CreateComp(&proj);
    comp->SetType(type);
    comp->SetParam(L"sourceUrl", url);
    provider->AddComp(comp);
    mgr->AddMod(&proj, provider);
    return comp;
}

// As "%f" formats it, whatever the process locale.
std::wstring sixDecimals(double value)
{
    std::wostringstream text;
    // The classic locale has a point for the decimals and no digit grouping, so 1234.5 gives
    // "1234.500000".
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(6) << value;
    return text.str();
}

}  // namespace

IZKDBComp* CZKDBProjLayerOps::AddI3sLayer(CZKDBProj& proj, const std::wstring& url, bool moveCentre, bool localProj)
{
    if (url.empty())
        return nullptr;
    auto provider = std::make_unique<CZKDBModI3sProvider>(&proj);
    // The provider's own GUID ends the path, so two layers of one URL do not share a folder.
    const std::wstring path = ProviderFolder(proj.GetFolderName(), L"i3s", provider->GetGuid().GetText());
    if (!provider->SetI3sLayer(path, url, localProj)) {
        // The report belongs to the provider, so its text is copied into the message before the
        // return destroys both.
        proj.SetLastError(L"the I3S layer could not be read: " + provider->GetReadReport().FirstError());
        return nullptr;
    }
    CZKDBModI3sProvider* layer = provider.release();
    IZKDBComp* comp = registerLayer(proj, layer, L"Type_I3s", url);
    CZKIMPosition centre;
    // A layer that gives no centre is still added; the project then keeps the centre it had.
    if (moveCentre && layer->GetCenterMapPt(centre)) {
        // The project has the new centre before the provider is told of the change, and the
        // rebuild below comes after both.
        proj.SetGeoCenter(centre);
        layer->ChangeProjMapCenterPt();
    }
    comp->RebuildAss();
    return comp;
}

IZKDBComp* CZKDBProjLayerOps::AddTileLayer(CZKDBProj& proj, const std::wstring& terrainUrl,
                                           const std::wstring& mapUrl, bool moveCentre)
{
    if (mapUrl.empty())
        return nullptr;
    auto provider = std::make_unique<CZKDBModTileProvider>(&proj);
    const std::wstring path = ProviderFolder(proj.GetFolderName(), L"tiles", provider->GetGuid().GetText());
    if (!provider->SetTileUrl(path, terrainUrl, mapUrl)) {
        proj.SetLastError(L"the map tile service could not be read: " + provider->GetReadReport().FirstError());
        return nullptr;
    }
    CZKDBModTileProvider* tiles = provider.release();
    IZKDBComp* comp = registerLayer(proj, tiles, L"Type_Tile", mapUrl);
    // Terrain is optional: a map-only layer gets no "terUrl" parameter at all.
    if (!terrainUrl.empty())
        comp->SetParam(L"terUrl", terrainUrl);
    CZKIMPosition centre;
    if (moveCentre && tiles->GetCenterMapPt(centre)) {
        proj.SetGeoCenter(centre);
        tiles->ChangeProjMapCenterPt();
    }
    comp->RebuildAss();
    return comp;
}

IZKDBComp* CZKDBProjLayerOps::Add3DTiles(CZKDBProj& proj, const std::wstring& url, bool moveCentre)
{
    if (url.empty())
        return nullptr;
    auto provider = std::make_unique<CZKDBMod3DTileProvider>(&proj);
    // Here the folder is passed with a trailing "/", unlike the other two layers; IsProviderFolder
    // accepts both forms.
    const std::wstring path = ProviderFolder(proj.GetFolderName(), L"tileset", provider->GetGuid().GetText()) + L"/";
    if (!provider->Set3DTileUrl(path, url)) {
        proj.SetLastError(L"the 3D Tiles tileset could not be read: " + provider->GetReadReport().FirstError());
        return nullptr;
    }
    CZKDBMod3DTileProvider* tileset = provider.release();
    IZKDBComp* comp = registerLayer(proj, tileset, L"Type_Qxsy", url);
    std::vector<std::wstring> parts;
    CZKTLStrTool::SplitStrToStrAry(url, parts, L"/");
    // The last part is the document, so the folder before it names the layer: "city" and
    // "tileset.json" give "city". With fewer than two parts the name is left alone.
    if (parts.size() >= 2)
        comp->SetName(parts[parts.size() - 2]);
    comp->SetParam(L"qxsyLength", sixDecimals(tileset->Get3DTileLength()));
    comp->SetParam(L"qxsyWidth", sixDecimals(tileset->Get3DTileWidth()));
    if (moveCentre) {
        // The centre comes back as a plain value with no result to test, so moveCentre alone
        // decides.
        proj.SetGeoCenter(tileset->Get3DTileCenterMapPt());
        tileset->ChangeProjMapCenterPt();
    }
    comp->RebuildAss();
    return comp;
}

void CZKDBProjLayerOps::AddTilesHole(CZKDBProj& proj, const std::wstring& /*text*/)
{
    std::vector<CZKDBMod*> mods;
    proj.GetProjMgr()->GetModAry(&proj, mods, ModType::k3DTiles);
    if (mods.empty())
        return;
    // The cast is unchecked and relies on the k3DTiles filter of the call above.
    auto* tileset = static_cast<CZKDBMod3DTileProvider*>(mods.front());
    // The squares are 80 wide and the second is moved by 100 in x and y, so they span -40 to 40
    // and 60 to 140 and do not overlap.
    for (double offset : {0.0, 100.0}) {
        ZKSmartPyramid::SZKTLHoleInfo hole;
        // The ring is closed but runs clockwise seen from above; CHoleMap::MakeRecord reverses
        // such a ring.
        hole.border = {CZKIMPosition(-40, -40, 0), CZKIMPosition(-40, 40, 0), CZKIMPosition(40, 40, 0),
                       CZKIMPosition(40, -40, 0), CZKIMPosition(-40, -40, 0)};
        hole.bottom = -100.0;
        hole.height = 500.0;
        hole.transf = ZKIM::GeometryPrimitiveResource::translate_transf(CZKIMVector(offset, offset, 0));
        // Each hole needs its own GUID, as CHoleMap::Put ignores a second record of the same one.
        ZKSmartFormat::SZKFTGuid guid;
        guid.SetText(CZKTLStrTool::GetNewWGuid());
        tileset->AddHole(guid, hole, true);
    }
}

}  // namespace ZKSmartDB

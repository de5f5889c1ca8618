/*
 * Hands out GUIDs for material descriptions and builds the engine materials behind them later.
 * GetMatGuid only records: it enters a new description in m_descriptions, for reuse by equal ones,
 * and in m_pending, the list of materials still to be made. LoadMat takes a pending entry, creates
 * the engine material from the base of its kind, fills it through applyDescription and drops the
 * entry. One mutex guards both maps, so a GUID can be asked for on one thread and built on
 * another. After DropContext nothing more can be built.
 */
#include "core/db/project/CZKDBDrawMgr.h"

#include "core/db/base/RuntimeInternals.h"
#include "core/db/model/CZKDBAss.h"
#include "core/db/project/CZKDBCmdMgr.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/engine/wrap/mat/CZKUNMat.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMVector4;

// Must stay equal to the case of BaseMaterialOf that gives vir_line; applyDescription sets the vir
// values for this kind alone.
constexpr int kLineKind = 5;

}  // namespace

CZKDBDrawMgr::CZKDBDrawMgr(ZKSmartUnigine::IZKUNContext* context, IZKDBProjMgr* owner)
    : m_context(context)
{
    if (context)
        m_cmdMgr = std::make_unique<CZKDBCmdMgr>(owner);
}

CZKDBDrawMgr::~CZKDBDrawMgr() = default;

const wchar_t* CZKDBDrawMgr::BaseMaterialOf(int kind)
{
    switch (kind) {
        case 1: return L"decal_base";
        case 2: return L"gui_base";
        case 3: return L"terrain_mesh_base";
        case 4: return L"custom_mesh_base";
        case 5: return L"vir_line";
        case 6: return L"water_mesh_base";
        default: return L"mesh_base";
    }
}

ZKSmartFormat::SZKFTGuid CZKDBDrawMgr::GetMatGuid(const SZKTLMat& description)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_descriptions.find(description);
    if (found != m_descriptions.end())
        return found->second;
    SZKFTGuid guid;
    guid.SetText(CZKTLStrTool::GetNewWGuid());
    // Both maps are filled under the one lock, so two equal descriptions arriving together still
    // get one GUID, and LoadMat never sees a new GUID without its description.
    m_descriptions.emplace(description, guid);
    m_pending.emplace(guid, description);
    return guid;
}

// The lock is held to the end, across the engine calls and OnMat, so neither may call back into
// GetMatGuid or LoadMat: std::mutex is not recursive. A false result leaves the entry pending, and
// a later call tries again.
bool CZKDBDrawMgr::LoadMat(const SZKFTGuid& material, CZKDBAss* ass)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto pending = m_pending.find(material);
    if (pending == m_pending.end())
        return true;
    // m_context is atomic and DropContext takes no lock, so it is read once; the pointer tested is
    // then the pointer used.
    ZKSmartUnigine::IZKUNContext* context = m_context;
    ZKSmartUnigine::IZKUNSceneManager* scene = context ? context->GetSceneManager() : nullptr;
    if (!scene)
        return false;
    const SZKTLMat& description = pending->second;
    ZKSmartUnigine::CZKUNMat engineMat = scene->GetOrCreateMaterial(material, BaseMaterialOf(description.type));
    if (!engineMat.IsValid())
        return false;
    applyDescription(engineMat, description, ass);
    CZKDBMod* mod = ass ? ass->GetMod() : nullptr;
    if (mod && !mod->OnMat(engineMat, description)) {
        // Customised with the object's own image: equal descriptions get a material of their own.
        const auto shared = m_descriptions.find(description);
        if (shared != m_descriptions.end() && shared->second == material)
            m_descriptions.erase(shared);
    }
    // Erased last, because description refers into this entry.
    m_pending.erase(pending);
    return true;
}

ZKSmartUnigine::IZKUNContext* CZKDBDrawMgr::GetContext()
{
    return m_context;
}

// The commands go while GetContext still answers with the engine. Afterwards LoadMat finds no
// scene and answers false for pending GUIDs.
void CZKDBDrawMgr::DropContext()
{
    m_cmdMgr.reset();
    m_context = nullptr;
}

std::string CZKDBDrawMgr::enginePath(const std::wstring& resPath, CZKDBAss* ass) const
{
    if (resPath.empty() || !ass || !ass->GetProj())
        return std::string();
    IZKDBResMgr* resources = ass->GetProj()->GetResMgr();
    const std::wstring absolute = resources ? resources->GetAbsPath(resPath) : std::wstring();
    if (absolute.empty())
        return std::string();
    ZKSmartUnigine::IZKUNContext* context = m_context;
    ZKSmartUnigine::IZKUNEngineMgr* engine = context ? context->GetEngineMgr() : nullptr;
    const std::wstring relative = engine ? engine->GetDataRelativePath(absolute) : std::wstring();
    // Without an engine manager the relative form is empty, so the absolute path is used.
    return CZKTLStrTool::CvtWStrToUtf8(relative.empty() ? absolute : relative);
}

// Plain setters overwrite whatever the base material holds. Values behind an if are written only
// when the description departs from its neutral value, so the base material's own setting stays
// otherwise.
void CZKDBDrawMgr::applyDescription(ZKSmartUnigine::CZKUNMat& material, const SZKTLMat& d, CZKDBAss* ass) const
{
    material.SetAlbedoTexture(enginePath(d.albedoTexture, ass));
    material.SetNormalTexture(enginePath(d.normalTexture, ass));
    material.SetMetalRoughImage(enginePath(d.metalRoughImage, ass));
    material.SetAlbedoColor(d.albedoColor);
    material.SetMetalness(d.metalness);
    material.SetRoughness(d.roughness);
    material.SetSpecular(d.specular);
    material.SetNormalScale(d.normalScale);
    material.SetTranslucent(d.translucent);
    material.EnableTwoSidedFace(d.twoSidedFace);
    material.EnableCastWorldShadow(d.castWorldShadow);
    material.EnableCastShadow(d.castShadow);
    material.SetAOMapTexture(enginePath(d.aoMapTexture, ass));
    material.EnableEmission(d.emission);
    material.SetEmissionColor(d.emissionColor);
    material.SetEmissionPower(d.emissionPower);
    material.SetEmissionTexture(enginePath(d.emissionTexture, ass));
    material.EnableLightmap(d.lightmap);
    material.SetLightmapIntensity(d.lightmapIntensity);
    material.SetLightmapTexture(enginePath(d.lightmapTexture, ass));
    material.EnablePlanarReflection(d.planarReflection);
    material.SetPlnReflectDis(d.plnReflectDis);
    material.EnableGeometryInflation(d.geometryInflation);
    material.SetGeometryInflationCoefficient(d.geometryInflationCoefficient);
    material.SetMaterialMask(static_cast<std::uint32_t>(d.materialMask));
    if (d.comTransparent)
        material.EnableComTransparent(true);
    material.EnableWokeflow(d.wokeflow);
    material.SetOrder(d.order);
    material.SetTransparent(d.transparent);
    material.SetTransparentPow(d.transparentPow);
    material.SetLightmapScale(d.lightmapScale);
    material.SetDiffuseTexture(enginePath(d.diffuseTexture, ass));
    material.EnableDeferred(d.deferred);
    material.EnablePretrans(d.pretrans);
    if (d.onlyTextureColor)
        material.EnableOnlyTextureColor(true);
    material.EnableFlatNormal(d.flatNormal);
    if (d.texturePbrMat)
        material.EnableTexturePbrMat(true);
    if (d.uvTrans != CZKIMVector4(1.0, 1.0, 0.0, 0.0))
        material.SetUVTrans(d.uvTrans);
    if (d.type == kLineKind) {
        material.SetVirSize(d.virSize);
        material.SetVirTexture(enginePath(d.virTexture, ass));
        material.SetVirEdgeLine(d.virEdgeLine);
    }
    if (!d.preTransArea.empty())
        material.SetPreTransArea(d.preTransArea);
    // Four times -1 stands for not given. The whole vector is compared, so (-1, 0, 0, 1) counts as
    // a colour and is set.
    const CZKIMVector4 unset(-1.0, -1.0, -1.0, -1.0);
    if (d.subsurfaceClr != unset)
        material.SetSubsurfaceClr(d.subsurfaceClr);
    if (d.underwaterFogClr != unset)
        material.SetUnderwaterFogClr(d.underwaterFogClr);
    if (d.alphaTest)
        material.EnableAlphaTest(true);
}

}  // namespace ZKSmartDB

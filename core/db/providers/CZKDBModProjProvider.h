#pragma once

// Another project of the same project manager shown inside the owner
// project ("PROJ_PROVIDER"), placed by this object's transform: either its
// own assemblies (and those of its attached BIM projects) are built into the
// scene, its providers following this object's camera updates, or it is built
// once, rendered from above tile by tile and laid on the ground as decal
// regions carrying those images.
#include <memory>
#include <vector>

#include "core/db/base/IZKDBProj.h"
#include "core/db/model/CZKDBMod.h"
#include "platform/geomodel/CZKIMBoundingBox.h"

namespace ZKSmartDB {

struct SZKDBProjProviderData;

class CZKDBModProjProvider : public CZKDBMod
{
public:
    using CZKIMBoundingBox = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;

    // Pixels of each decal image, the largest decal tile side, and the most
    // decal tiles one provider makes: a larger box gets larger tiles.
    static constexpr int kDecalImageSize = 2048;
    static constexpr double kDecalTileSize = 2000.0;
    static constexpr std::size_t kMaxDecalTiles = 16;

    explicit CZKDBModProjProvider(ProjInternal* owner);
    ~CZKDBModProjProvider() override;

    std::wstring GetType() const override;
    pplx::task<std::wstring> GetShowInfo(std::shared_ptr<SZKDBShowInfo> info) override;
    // "relProjId", "bDecalMode" and "decalZOrder" of the second object.
    bool LoadForwardInfo(const Json& root, const Json& properties) override;
    bool SaveForwardInfo(Json& root, Json& properties) const override;
    void OnCamera(const ZKSmartPyramid::SZKTLCamera& camera, const ZKSmartTool::SZKTLFrustum& frustum, double viewWidth,
                  double viewHeight) override;
    bool IsLoading() const override;
    void OnRemoveInScene() override;
    void OnAddInScene() override;

    void SetRelProjGuid(const SZKFTGuid& guid);
    SZKFTGuid GetRelProjGuid() const;
    // Reaches decals made afterwards.
    void SetDecalZOrder(int order);
    int GetDecalZOrder() const;
    // Switching while shown rebuilds the picture at once.
    void SetDecalMode(bool on);
    bool GetDecalMode() const;
    // Adds the resource boxes of the related project's attached BIM projects.
    void GetRelProjBox(CZKIMBoundingBox& box);
    void SetRelProjTransform(const CZKIMTransf& transf);

    // The decal tiles of a box: its four quadrants while both extents are
    // below the tile side, otherwise flat tiles of at most that side (larger
    // when more than kMaxDecalTiles would be needed); none for an empty box
    // or a box without extent.
    static void DivideDecalBox(const CZKIMBoundingBox& box, std::vector<CZKIMBoundingBox>& tiles);

private:
    IZKDBProj* GetRelProj();
    void GetAllRelProjAss(std::vector<CZKDBAss*>& asses);
    void CreateDecalAss(bool renderFirst);
    void RemoveDecalAss();
    // The object's transform followed by the owner project's.
    CZKIMTransf placement() const;

    std::unique_ptr<SZKDBProjProviderData> m_rel;
};

}  // namespace ZKSmartDB

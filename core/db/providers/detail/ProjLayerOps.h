#pragma once

// The project's add-layer operations: each makes a streaming provider with
// the component that stands for it in the project's component tree.
#include "core/db/project/ProjExtensions.h"

namespace ZKSmartDB {

class CZKDBProjLayerOps final : public ProjLayers
{
public:
    // Null, with the reason in the last-error text, for an empty URL or a
    // layer that cannot be read; nothing is registered then.
    IZKDBComp* AddI3sLayer(CZKDBProj& proj, const std::wstring& url, bool moveCentre, bool localProj) override;
    IZKDBComp* AddTileLayer(CZKDBProj& proj, const std::wstring& terrainUrl, const std::wstring& mapUrl,
                            bool moveCentre) override;
    IZKDBComp* Add3DTiles(CZKDBProj& proj, const std::wstring& url, bool moveCentre) override;
    // A developer routine: two holes in the first 3D Tiles provider of the project.
    void AddTilesHole(CZKDBProj& proj, const std::wstring& text) override;
};

}  // namespace ZKSmartDB

#pragma once

// The per-instance data of one patch material: six 1024 x 1024 float images
// bound as the material's textures "patch_transf_row0..2", "patch_color",
// "patch_pbrmat" and "patch_visible", which its shader reads by the instance id
// of each vertex, and the selection texture of the GPU picking pass.
//
// Writers change the CPU images texel by texel and mark the image kind dirty;
// Upload binds the changed kinds to the material again, once per frame. The
// Set writers refuse, with a logged reason and nothing written, an empty id
// list, lists of different lengths and any id without a texel (see
// PatchTexels.h); ResetIds refuses ids without a texel the same way. The table
// has no lock: writers and Upload are kept apart by the caller.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/tool/geometry/PyramidRecords.h"
#include "platform/engine/Image.h"
#include "platform/engine/Materials.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Textures.h"
#include "platform/geomodel/CZKIMMatrix4.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "platform/zkg/SZKLGZkgAttr.h"

namespace ZKSmartUnigine {

class CZKUNPatchTable {
public:
    // Binds the images to the material of that name when the engine knows it.
    explicit CZKUNPatchTable(const std::string& materialName);
    CZKUNPatchTable(const CZKUNPatchTable&) = delete;
    CZKUNPatchTable& operator=(const CZKUNPatchTable&) = delete;
    ~CZKUNPatchTable();

    void Upload();
    // Identity rows, colour (1,1,1,1), visibility (0,0,0,0): shown, flag on, not highlighted.
    bool ResetIds(const std::vector<std::int32_t>& ids);
    bool SetTransforms(const std::vector<std::int32_t>& ids,
                       const std::vector<ZKIM::GeometryPrimitiveResource::CZKIMTransf>& transforms);
    bool SetColors(const std::vector<std::int32_t>& ids, const std::vector<ZKSmartZkg::SZKLGZkgClr>& colors);
    // The tables one write goes to; null ones are skipped.
    using TablePair = std::array<CZKUNPatchTable*, 2>;
    // The same values written into each table, every value read and converted once.
    static bool SetTransforms(const TablePair& tables, const std::vector<std::int32_t>& ids,
                              const std::vector<ZKIM::GeometryPrimitiveResource::CZKIMTransf>& transforms);
    static bool SetColors(const TablePair& tables, const std::vector<std::int32_t>& ids,
                          const std::vector<ZKSmartZkg::SZKLGZkgClr>& colors);
    // Ids here are PBR record ids.
    bool SetPbrMats(const std::vector<std::int32_t>& ids, const std::vector<ZKSmartPyramid::SZKTLSimpPbrMat>& records);
    // One channel of the visibility texel each: R hidden, G flag, A highlight.
    bool SetHidden(const std::vector<std::int32_t>& ids, const std::vector<bool>& flags);
    bool SetFlag(const std::vector<std::int32_t>& ids, const std::vector<bool>& flags);
    bool SetHighlight(const std::vector<std::int32_t>& ids, const std::vector<bool>& flags);
    // False for an id without a texel.
    bool IsVisible(std::int32_t id) const;
    Unigine::Ptr<Unigine::Material> GetMaterial() const { return m_material; }

    // Id output of the base material for the id render: mode 0 or more switches
    // it on with blending (5, 6), a negative mode back to the saved transparency.
    void SetSelectMode(std::int32_t mode);
    // The ids of the instances with a vertex of the mesh inside the volume of
    // view and projection, appended in ascending order (compute selection).
    void SelectIdsByCompute(Unigine::Ptr<Unigine::Mesh> mesh, const ZKIM::GeometryPrimitiveResource::CZKIMMatrix4& view,
                            const ZKIM::GeometryPrimitiveResource::CZKIMMatrix4& projection,
                            std::vector<std::int32_t>& ids);
    void RunSelectCompute(const Unigine::Ptr<Unigine::Mesh>& mesh,
                          const ZKIM::GeometryPrimitiveResource::CZKIMMatrix4& view,
                          const ZKIM::GeometryPrimitiveResource::CZKIMMatrix4& projection);
    // What the compute selection reads of a vertex.
    struct SZKUNVertexElement {
        float x, y, z, id;
    };
    // One element per vertex of every surface, surface by surface; elements keeps its storage.
    static void CollectVertexElements(const Unigine::Ptr<Unigine::Mesh>& mesh,
                                      std::vector<SZKUNVertexElement>& elements);
    void SetComputeParams(const Unigine::Ptr<Unigine::Material>& material,
                          const ZKIM::GeometryPrimitiveResource::CZKIMMatrix4& view,
                          const ZKIM::GeometryPrimitiveResource::CZKIMMatrix4& projection);

private:
    enum Kind { TransformKind, ColorKind, PbrKind, VisibilityKind, KindCount };

    static bool CheckIds(const std::vector<std::int32_t>& ids, std::size_t values, bool pbr, const char* what);
    bool SetVisibilityChannel(const std::vector<std::int32_t>& ids, const std::vector<bool>& flags, int channel,
                              const char* what);
    void Bind(Kind kind);

    Unigine::Ptr<Unigine::TextureRender> m_renderTarget;
    // The compute selection's vertices and their buffer, kept from pass to pass.
    std::vector<SZKUNVertexElement> m_vertexElements;
    Unigine::Ptr<Unigine::StructuredBuffer> m_vertexBuffer;
    Unigine::Ptr<Unigine::Material> m_material;
    Unigine::Ptr<Unigine::Texture> m_selectionTexture;
    Unigine::Ptr<Unigine::Image> m_selectionImage;
    Unigine::Ptr<Unigine::Image> m_visible;
    Unigine::Ptr<Unigine::Image> m_color;
    Unigine::Ptr<Unigine::Image> m_pbr;
    Unigine::Ptr<Unigine::Image> m_rows[3];
    bool m_dirty[KindCount] = {};
    // The material's transparency type, restored after each id render.
    int m_savedTransparency = 0;
};

}  // namespace ZKSmartUnigine

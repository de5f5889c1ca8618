// The two picking passes' side of a patch table: the id output switch of the
// base material and the compute selection over a mesh's vertices.
#include <vector>

#include "core/engine/scene/patch/CZKUNPatchTable.h"
#include "core/engine/scene/patch/PatchTexels.h"
#include "core/engine/wrap/value/ValueConversions.h"

using Unigine::Material;
using Unigine::Ptr;
using Unigine::Math::vec4;
using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;

namespace ZKSmartUnigine {

namespace {

constexpr const char* kComputeMaterialName = "compute_select";
constexpr const char* kSelectModeName = "select_mode";
// Same order as the images array in SetComputeParams, which pairs the two by index.
constexpr const char* kComputeTextureNames[4] = {"patch_transf_row0", "patch_transf_row1", "patch_transf_row2",
                                                 "patch_visible"};
// Vertices covered by one thread group; RunSelectCompute derives its group count from it, so it
// has to agree with the group size in the compute shader.
constexpr int kThreadGroupSize = 512;
constexpr int kSelectionOutput = 0;
constexpr int kVertexBufferSlot = 1;

// The size is also passed as the stride of the structured buffer.
static_assert(sizeof(CZKUNPatchTable::SZKUNVertexElement) == 16, "one 16-byte element per vertex");

// Four rows as the array parameter, when the material has it.
void SetRowsParameter(const Ptr<Material>& material, const char* name, const Unigine::Math::mat4& m) {
    const int index = material->findParameter(name);
    if (index < 0) return;
    Unigine::Vector<vec4> rows;
    for (int r = 0; r < 4; ++r) rows.push_back(m.getRow(r));
    material->setParameterArray(index, rows);
}

}  // namespace

// Every call with mode 0 or more reads the transparency from the material anew, so a negative call
// belongs between two of them. The switch of transparency happens even if the material lacks the
// mode parameter.
void CZKUNPatchTable::SetSelectMode(std::int32_t mode) {
    if (!m_material) return;
    const int index = m_material->findParameter(kSelectModeName);
    if (mode >= 0) {
        m_savedTransparency = m_material->getTransparent();
        m_material->setTransparent(Material::TRANSPARENT_BLEND);
        m_material->setBlendFunc(Material::BLEND_SRC_ALPHA, Material::BLEND_ONE_MINUS_SRC_ALPHA);
    } else {
        m_material->setTransparent(m_savedTransparency);
    }
    // A negative mode is written as well, which tells the shader that id output is off.
    if (index >= 0) m_material->setParameterFloat(index, float(mode));
}

// Runs the compute pass, copies its result texture into a CPU image and turns marked pixels into
// ids. Found ids are added to the list, which is not cleared first.
void CZKUNPatchTable::SelectIdsByCompute(Ptr<Unigine::Mesh> mesh, const CZKIMMatrix4& view,
                                         const CZKIMMatrix4& projection, std::vector<std::int32_t>& ids) {
    RunSelectCompute(mesh, view, projection);
    m_selectionTexture->getImage(m_selectionImage);
    const unsigned char* pixels = m_selectionImage->getPixels();
    // The scan below steps four bytes per pixel, which holds for RGBA8 only.
    if (!pixels || m_selectionImage->getFormat() != Unigine::Image::FORMAT_RGBA8) return;
    const int width = m_selectionImage->getWidth();
    const int height = m_selectionImage->getHeight();
    // A pixel counts when its red byte is 255. Position gives the id: x 6, y 1 is 1 * 1024 + 6 =
    // 1030. Going row by row yields the ascending order.
    for (int y = 0; y < height && y < kPatchTableSize; ++y)
        for (int x = 0; x < width && x < kPatchTableSize; ++x)
            if (pixels[(std::size_t(y) * width + x) * 4] >= 255) ids.push_back(y * kPatchTableSize + x);
}

void CZKUNPatchTable::RunSelectCompute(const Ptr<Unigine::Mesh>& mesh, const CZKIMMatrix4& view,
                                       const CZKIMMatrix4& projection) {
    CollectVertexElements(mesh, m_vertexElements);
    const int count = int(m_vertexElements.size());
    if (!m_vertexBuffer) m_vertexBuffer = Unigine::StructuredBuffer::create();
    // Filled anew on each pass, since the mesh and so the vertex count may differ from the last
    // one.
    m_vertexBuffer->create(0, m_vertexElements.data(), int(sizeof(SZKUNVertexElement)), count);
    Ptr<Material> compute = Unigine::Materials::get()->findMaterial(kComputeMaterialName);
    if (!compute) {
        Unigine::Log::error("CZKUNPatchTable::RunSelectCompute(): no material \"%s\"\n", kComputeMaterialName);
        return;
    }
    SetComputeParams(compute, view, projection);
    if (!m_renderTarget) {
        m_renderTarget = Unigine::TextureRender::create();
        m_renderTarget->create2D(kPatchTableSize, kPatchTableSize, 0);
    }
    m_renderTarget->setUnorderedAccessTexture(kSelectionOutput, m_selectionTexture, 0);
    m_renderTarget->setStructuredBuffer(kVertexBufferSlot, m_vertexBuffer);
    m_renderTarget->enableCompute(1);
    // Rounds up so that a partly filled last group still runs: 1000 vertices need 2 groups, 1024
    // also 2, 1025 need 3.
    const int groups = count / kThreadGroupSize + (count % kThreadGroupSize ? 1 : 0);
    compute->renderCompute(groups, 1, 1);
    // The selection texture is released as an output here, before SelectIdsByCompute reads it
    // back.
    m_renderTarget->disable();
    m_renderTarget->unbindUnorderedAccessTexture(-1);
    m_renderTarget->unbindStructuredBuffer(-1);
}

void CZKUNPatchTable::CollectVertexElements(const Ptr<Unigine::Mesh>& mesh,
                                            std::vector<SZKUNVertexElement>& elements) {
    // Counting first lets the list be sized once and filled through a running pointer. A null mesh
    // counts as having no surfaces and leaves the list empty.
    std::size_t total = 0;
    const int surfaces = mesh ? mesh->getNumSurfaces() : 0;
    for (int s = 0; s < surfaces; ++s) total += std::size_t(mesh->getNumVertex(s));
    elements.resize(total);
    SZKUNVertexElement* next = elements.data();
    for (int s = 0; s < surfaces; ++s) {
        const int vertices = mesh->getNumVertex(s);
        // A vertex without a second coordinate set carries id 0, which is never handed out.
        const int ids = mesh->getNumTexCoords1(s);
        // The instance id travels in the y of the second coordinate set. A float holds whole
        // numbers exactly up to 16,777,216, well above the table's 1,048,576 texels.
        for (int v = 0; v < vertices; ++v) {
            const Unigine::Math::vec3 p = mesh->getVertex(v, s, 0);
            *next++ = {p.x, p.y, p.z, v < ids ? mesh->getTexCoord1(v, s).y : 0.0f};
        }
    }
}

// Hands over the table's CPU images directly, so the selection takes in transforms and visibility
// written since the last Upload. Colours and PBR records are not passed.
void CZKUNPatchTable::SetComputeParams(const Ptr<Material>& material, const CZKIMMatrix4& view,
                                       const CZKIMMatrix4& projection) {
    // The view is converted in double precision and narrowed to float only at the end.
    SetRowsParameter(material, "mode_view_transform", Unigine::Math::mat4(CvtMatrix4ToDMat4(view)));
    SetRowsParameter(material, "projection_transform", CvtMatrix4ToMat4(projection));
    const Ptr<Unigine::Image> images[4] = {m_rows[0], m_rows[1], m_rows[2], m_visible};
    for (int t = 0; t < 4; ++t) {
        const int slot = material->findTexture(kComputeTextureNames[t]);
        if (slot >= 0) material->setTextureImage(slot, images[t]);
    }
}

}  // namespace ZKSmartUnigine

/*
 * Holds per-instance shader values in CPU images and hands the changed ones to the patch material.
 * A writer first checks its whole id list through CheckIds, then writes straight into pixel memory
 * and marks the image kind dirty; Upload later goes through the marked kinds and calls Bind for
 * them. The constructor binds every kind once, so a new table starts with nothing marked. Without
 * a material the images still take writes and answer reads, and Bind does nothing.
 */
#include "core/engine/scene/patch/CZKUNPatchTable.h"

#include <algorithm>

#include "core/engine/scene/patch/PatchTexels.h"
#include "platform/engine/Base.h"

using Unigine::Image;
using Unigine::Ptr;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;

namespace ZKSmartUnigine {

namespace {

// The index is the matrix row the texture holds.
constexpr const char* kRowNames[3] = {"patch_transf_row0", "patch_transf_row1", "patch_transf_row2"};
constexpr const char* kColorName = "patch_color";
constexpr const char* kPbrName = "patch_pbrmat";
constexpr const char* kVisibleName = "patch_visible";
// Render target and shader-writable texture of the compute selection.
constexpr int kSelectionTextureFlags = Unigine::Texture::FLAGS_RENDER | Unigine::Texture::FLAGS_UNORDERED_ACCESS;

// Laid over pixel memory by Texels, so it has to stay exactly one RGBA32F texel: four floats, 16
// bytes, no further members.
struct SZKUNFloat4 {
    float v[4];
};

// Three rows of an affine matrix; the fourth, 0 0 0 1, is not stored. The translation sits in the
// last component of each row.
constexpr SZKUNFloat4 kIdentityRows[3] = {{{1, 0, 0, 0}}, {{0, 1, 0, 0}}, {{0, 0, 1, 0}}};
constexpr SZKUNFloat4 kWhite = {{1, 1, 1, 1}};
constexpr SZKUNFloat4 kClear = {{0, 0, 0, 0}};
// Fills both texels of each PBR record until SetPbrMats writes it.
constexpr SZKUNFloat4 kPbrInitial = {{0, 0, 0, 1}};

// A cleared float image of the table's size, every texel set to fill.
Ptr<Image> CreateDataImage(const SZKUNFloat4& fill) {
    Ptr<Image> image = Image::create();
    image->create2D(kPatchTableSize, kPatchTableSize, Image::FORMAT_RGBA32F, 1, 1, 1);
    // The image is already zero after create2D, so a zero fill needs no second pass.
    if (std::equal(fill.v, fill.v + 4, kClear.v)) return image;
    Image::Pixel texel;
    std::copy_n(fill.v, 4, texel.f);
    image->fill(texel);
    return image;
}

// The texels of a table image, row after row: instance id n is texel n and
// PBR record k texels 2k and 2k + 1 (see PatchTexels.h).
SZKUNFloat4* Texels(const Ptr<Image>& image) { return reinterpret_cast<SZKUNFloat4*>(image->getPixels()); }
// With a table 1024 texels wide, id 1030 is the texel at x 6, y 1; the index needs no split into x
// and y because the rows follow each other without gaps.
const SZKUNFloat4* ReadTexels(const Image& image) { return reinterpret_cast<const SZKUNFloat4*>(image.getPixels()); }

// Maps 0 to 0, 255 to 1 and 128 to about 0.502.
float ByteToUnit(std::uint8_t value) { return float(value) / 255.0f; }

}  // namespace

// Colours start at zero, not white: an id gets its white from ResetIds, so new ids go through
// there before they are drawn with their own colour.
CZKUNPatchTable::CZKUNPatchTable(const std::string& materialName)
    : m_renderTarget(Unigine::TextureRender::create()),
      m_selectionTexture(Unigine::Texture::create()),
      m_selectionImage(Image::create()),
      m_visible(CreateDataImage(kClear)),
      m_color(CreateDataImage(kClear)),
      m_pbr(CreateDataImage(kPbrInitial)) {
    for (int r = 0; r < 3; ++r) m_rows[r] = CreateDataImage(kIdentityRows[r]);
    m_renderTarget->create2D(kPatchTableSize, kPatchTableSize, 0);
    // Same size as the data images, so that a pixel of the selection has the same index as the
    // instance id it stands for.
    m_selectionTexture->create2D(kPatchTableSize, kPatchTableSize, Unigine::Texture::FORMAT_RGBA8,
                                 kSelectionTextureFlags);
    m_selectionImage->create2D(kPatchTableSize, kPatchTableSize, Image::FORMAT_RGBA8, 1, 1, 1);
    m_material = Unigine::Materials::get()->findMaterial(materialName.c_str());
    if (!m_material) return;
    // Read now so that a negative SetSelectMode coming before any other restores the material's
    // real type and not the default 0.
    m_savedTransparency = m_material->getTransparent();
    for (int kind = 0; kind < KindCount; ++kind) Bind(Kind(kind));
}

CZKUNPatchTable::~CZKUNPatchTable() = default;

// Binding works on whole kinds: one changed transform binds all three row images again. The marks
// are cleared even when there is no material.
void CZKUNPatchTable::Upload() {
    for (int kind = 0; kind < KindCount; ++kind) {
        if (!m_dirty[kind]) continue;
        Bind(Kind(kind));
        m_dirty[kind] = false;
    }
}

bool CZKUNPatchTable::ResetIds(const std::vector<std::int32_t>& ids) {
    // Handled here because CheckIds refuses an empty list, while resetting nothing counts as
    // success.
    if (ids.empty()) return true;
    // Passing the list's own size makes the length comparison always hold, which leaves the range
    // check.
    if (!CheckIds(ids, ids.size(), false, "ResetIds")) return false;
    SZKUNFloat4* rows[3] = {Texels(m_rows[0]), Texels(m_rows[1]), Texels(m_rows[2])};
    SZKUNFloat4* colors = Texels(m_color);
    SZKUNFloat4* visible = Texels(m_visible);
    for (const std::int32_t id : ids) {
        for (int r = 0; r < 3; ++r) rows[r][id] = kIdentityRows[r];
        colors[id] = kWhite;
        visible[id] = kClear;
    }
    // PBR records are left alone, since they are numbered by record ids and not by instance ids.
    m_dirty[TransformKind] = m_dirty[ColorKind] = m_dirty[VisibilityKind] = true;
    return true;
}

bool CZKUNPatchTable::SetTransforms(const std::vector<std::int32_t>& ids, const std::vector<CZKIMTransf>& transforms) {
    return SetTransforms({this, nullptr}, ids, transforms);
}

bool CZKUNPatchTable::SetColors(const std::vector<std::int32_t>& ids,
                                const std::vector<ZKSmartZkg::SZKLGZkgClr>& colors) {
    return SetColors({this, nullptr}, ids, colors);
}

// The check comes before any write, so a bad id leaves both tables as they were. With a repeated
// id the later value wins. If both tables are null, nothing is written and the result is still
// true.
bool CZKUNPatchTable::SetTransforms(const TablePair& tables, const std::vector<std::int32_t>& ids,
                                    const std::vector<CZKIMTransf>& transforms) {
    if (!CheckIds(ids, transforms.size(), false, "SetTransforms")) return false;
    // Row pointers packed in threes, one group per table that is not null. With only the second
    // table given, its rows take places 0 to 2 and rowCount is 3.
    SZKUNFloat4* rows[6];
    std::size_t rowCount = 0;
    for (CZKUNPatchTable* table : tables)
        if (table)
            for (int r = 0; r < 3; ++r) rows[rowCount++] = Texels(table->m_rows[r]);
    // An identity is written too: a component moved back to where it was built (an undone move) shows there.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const CZKIMTransf& t = transforms[i];
        SZKUNFloat4 converted[3];
        for (int r = 0; r < 3; ++r)
            converted[r] = {{float(t.At(r, 0)), float(t.At(r, 1)), float(t.At(r, 2)), float(t.At(r, 3))}};
        // first steps from group to group: 0 for the first table, 3 for the second.
        for (std::size_t first = 0; first < rowCount; first += 3)
            for (std::size_t r = 0; r < 3; ++r) rows[first + r][ids[i]] = converted[r];
    }
    for (CZKUNPatchTable* table : tables)
        if (table) table->m_dirty[TransformKind] = true;
    return true;
}

bool CZKUNPatchTable::SetColors(const TablePair& tables, const std::vector<std::int32_t>& ids,
                                const std::vector<ZKSmartZkg::SZKLGZkgClr>& colors) {
    if (!CheckIds(ids, colors.size(), false, "SetColors")) return false;
    SZKUNFloat4* texels[2];
    std::size_t tableCount = 0;
    for (CZKUNPatchTable* table : tables)
        if (table) texels[tableCount++] = Texels(table->m_color);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const ZKSmartZkg::SZKLGZkgClr& c = colors[i];
        // A colour of 255, 128, 0, 255 is stored as 1, 0.502, 0, 1.
        const SZKUNFloat4 color = {{ByteToUnit(c.r), ByteToUnit(c.g), ByteToUnit(c.b), ByteToUnit(c.a)}};
        for (std::size_t t = 0; t < tableCount; ++t) texels[t][ids[i]] = color;
    }
    for (CZKUNPatchTable* table : tables)
        if (table) table->m_dirty[ColorKind] = true;
    return true;
}

bool CZKUNPatchTable::SetPbrMats(const std::vector<std::int32_t>& ids,
                                 const std::vector<ZKSmartPyramid::SZKTLSimpPbrMat>& records) {
    if (!CheckIds(ids, records.size(), true, "SetPbrMats")) return false;
    SZKUNFloat4* texels = Texels(m_pbr);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const ZKSmartPyramid::SZKTLSimpPbrMat& m = records[i];
        // Two texels per record: id 5 fills texels 10 and 11. This is why the check above uses the
        // PBR limit instead of the instance limit.
        SZKUNFloat4* record = texels + 2 * std::size_t(ids[i]);
        record[0] = {{float(m.color.GetX()), float(m.color.GetY()), float(m.color.GetZ()), 1.0f}};
        // Both factors are stored as given, while the code is scaled down by 255, so 51 becomes
        // 0.2.
        record[1] = {{m.factor1, m.factor2, float(m.code) / 255.0f, 1.0f}};
    }
    m_dirty[PbrKind] = true;
    return true;
}

bool CZKUNPatchTable::SetHidden(const std::vector<std::int32_t>& ids, const std::vector<bool>& flags) {
    return SetVisibilityChannel(ids, flags, 0, "SetHidden");
}

bool CZKUNPatchTable::SetFlag(const std::vector<std::int32_t>& ids, const std::vector<bool>& flags) {
    return SetVisibilityChannel(ids, flags, 1, "SetFlag");
}

// Channel 2 is written by none of the setters and stays 0.
bool CZKUNPatchTable::SetHighlight(const std::vector<std::int32_t>& ids, const std::vector<bool>& flags) {
    return SetVisibilityChannel(ids, flags, 3, "SetHighlight");
}

// Reads the CPU image, so a SetHidden counts at once, before Upload. Only the hidden channel
// decides; flag and highlight play no part.
bool CZKUNPatchTable::IsVisible(std::int32_t id) const {
    if (!IsPatchId(id)) {
        Unigine::Log::error("CZKUNPatchTable::IsVisible(): id %d has no texel\n", id);
        return false;
    }
    return !(ReadTexels(*m_visible)[id].v[0] > 0.0f);
}

// Compares the counts first, then looks for the first id out of range, which is the one logged.
// Writers index pixel memory without further checks, so each must call this before its first
// write.
bool CZKUNPatchTable::CheckIds(const std::vector<std::int32_t>& ids, std::size_t values, bool pbr,
                               const char* what) {
    if (ids.empty() || ids.size() != values) {
        Unigine::Log::error("CZKUNPatchTable::%s(): %zu ids for %zu values\n", what, ids.size(), values);
        return false;
    }
    const auto outside = std::find_if(ids.begin(), ids.end(), [pbr](std::int32_t id) {
        return pbr ? !IsPbrId(id) : !IsPatchId(id);
    });
    if (outside == ids.end()) return true;
    Unigine::Log::error("CZKUNPatchTable::%s(): id %d lies outside the table (0 to %d); nothing written\n", what,
                        *outside, pbr ? kMaxPbrId : kMaxPatchId);
    return false;
}

bool CZKUNPatchTable::SetVisibilityChannel(const std::vector<std::int32_t>& ids, const std::vector<bool>& flags,
                                           int channel, const char* what) {
    if (!CheckIds(ids, flags.size(), false, what)) return false;
    SZKUNFloat4* texels = Texels(m_visible);
    // Touches one component of the texel, so hiding an instance keeps its highlight and the other
    // way round.
    for (std::size_t i = 0; i < ids.size(); ++i) texels[ids[i]].v[channel] = flags[i] ? 1.0f : 0.0f;
    m_dirty[VisibilityKind] = true;
    return true;
}

void CZKUNPatchTable::Bind(Kind kind) {
    if (!m_material) return;
    const auto bind = [this](const char* name, const Ptr<Image>& image) {
        const int slot = m_material->findTexture(name);
        // A texture the material does not have is skipped without a message.
        if (slot >= 0) m_material->setTextureImage(slot, image);
    };
    switch (kind) {
    case TransformKind:
        for (int r = 0; r < 3; ++r) bind(kRowNames[r], m_rows[r]);
        break;
    case ColorKind:
        bind(kColorName, m_color);
        break;
    case PbrKind:
        bind(kPbrName, m_pbr);
        break;
    case VisibilityKind:
        bind(kVisibleName, m_visible);
        break;
    // The number of kinds, not a kind; the loops that call Bind stop below it.
    case KindCount:
        break;
    }
}

}  // namespace ZKSmartUnigine

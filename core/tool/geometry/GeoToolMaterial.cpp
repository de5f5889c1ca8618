/*
 * Turns flattened geometry, grouped by attribute, into triangle and line batches grouped by
 * material, with included geometries becoming placed instances of stored meshes. Both public
 * conversions run through convertGeometry: one resolves textures and includes with the reader and
 * fills the caches, the other works from cached textures alone, skips includes and stops at a
 * missing texture. Includes are converted recursively, with a chain of identifications as guard
 * against cycles. Texture files, flattened includes and stored meshes live in caches passed in by
 * the caller, so several conversions can share them.
 */
#include <algorithm>
#include <cmath>

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/geometry/ZkgAttrValues.h"
#include "core/tool/util/CZKTLComImage.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/geomodel/CZKIMMatrix4.h"
#include "platform/geomodel/CZKIMMeshShellAlgorithm.h"

using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKIM::GeometryPrimitiveResource::CZKIMVector4;
using ZKSmartPyramid::AttrGeoMap;
using ZKSmartPyramid::IncludeGeoMap;
using ZKSmartPyramid::InstanceMap;
using ZKSmartPyramid::MatMap;
using ZKSmartPyramid::SZKTLMat;
using ZKSmartPyramid::SZKTLRelInclude;
using ZKSmartPyramid::SZKTLSaveIncludeCache;
using ZKSmartPyramid::SZKTLSaveTextureFileCache;
using ZKSmartPyramid::SZKTLScaleKey;
using ZKSmartPyramid::SZKTLStepLine;
using ZKSmartPyramid::SZKTLTextureFileEntry;
using ZKSmartTool::CZKTLComImage;
using ZKSmartZkg::CZKLGBlockReader;
using ZKSmartZkg::SZKLGZkgAttr;
using ZKSmartZkg::SZKLGZkgGeo;

namespace {

// Native coordinates are millimetres, material maps metres.
constexpr double kMillimetresToMetres = 0.001;
constexpr std::int32_t kStepLineMaterialType = 5;
// Largest number of triangles of one stored instanced-mesh piece.
constexpr unsigned kIncludePieceLimit = 200000;
// Scales closer to 1 than this are left unapplied.
constexpr double kUnitScaleTolerance = 0.001;
constexpr std::uint32_t kMaxInflationPriority = 8;

// The component conversion; `chain` holds the includes being converted above
// this call, so that an include of itself ends the recursion.
void convertAttrMap(const SZKLGZkgAttr& parent, const AttrGeoMap& geoMap, MatMap& matMap, InstanceMap& instances,
                    CZKLGBlockReader* reader, SZKTLSaveTextureFileCache& textureCache,
                    SZKTLSaveIncludeCache& includeCache, IncludeGeoMap& includeGeos, bool reOrient,
                    std::vector<std::wstring>& chain);

// Loads the texture image of `identification` from the file or the preloaded
// streams, with the stream's text and the texture-coordinate transform.
bool loadTextureImage(const std::wstring& identification, CZKLGBlockReader* reader,
                      const SZKTLSaveTextureFileCache& cache, CZKTLComImage& image, std::wstring& text,
                      CZKIMTransf& texTransf)
{
    // Without a reader the preloaded streams are the sole source.
    if (reader == nullptr) {
        const auto stream = cache.streams.find(identification);
        if (stream == cache.streams.end())
            return false;
        text = stream->second.text;
        texTransf = stream->second.transf;
        return image.LoadByZkgGeoImageStream(stream->second);
    }
    SZKLGZkgGeo geo;
    if (!reader->GetGeoByIdentification(identification, geo))
        return false;
    // A raw image takes precedence over an encoded stream. Text comes with streams, so for a raw
    // image it keeps the value the caller passed in.
    if (geo.images.empty() && !geo.imageStreams.empty()) {
        const auto& stream = geo.imageStreams.front();
        text = stream.text;
        texTransf = stream.transf;
        return image.LoadByZkgGeoImageStream(stream);
    }
    if (geo.images.empty())
        return false;
    const auto& raw = geo.images.front();
    texTransf = raw.transf;
    // Images without extent or pixels are refused before the loader sees them.
    return raw.width != 0 && raw.height != 0 && !raw.pixels.empty() && image.LoadByZkgGeoImage(raw);
}

// The cached file of a texture identification; null when the cache does not hold it.
const SZKTLTextureFileEntry* cachedTexture(const std::wstring& identification, const SZKTLSaveTextureFileCache& cache)
{
    // The result points into the cache and must not be used after its entry is removed.
    const auto cached = cache.files.find(identification);
    return cached == cache.files.end() ? nullptr : &cached->second;
}

// (1 / scale u, 1 / scale v, offset u, offset v) of a texture-coordinate transform.
void setUvTransform(const CZKIMTransf& texTransf, SZKTLMat& mat)
{
    CZKIMMatrix4 rotation;
    CZKIMVector scale;
    // On failure uvTrans keeps its previous value.
    if (!CZKIMMatrix4::Decompose(texTransf, rotation, scale))
        return;  // a zero scale has no inverse
    const CZKIMVector offset = texTransf.translation();
    // Scale 2 by 4 with offset 0.5, 0 is stored as (0.5, 0.25, 0.5, 0). Rotation has no place in
    // these four numbers and is dropped.
    mat.uvTrans = CZKIMVector4(1.0 / scale.GetX(), 1.0 / scale.GetY(), offset.GetX(), offset.GetY());
}

void appendSegmentsInMetres(const SZKLGZkgGeo& geo, SZKTLStepLine& line)
{
    const CZKIMTransf toMetres = ZKIM::GeometryPrimitiveResource::scale_transf(kMillimetresToMetres);
    for (const auto& segment : geo.lineSegments) {
        // Each segment is handed over as a two-point piece of its own. An end at 1500 mm arrives
        // as 1.5.
        SZKTLStepLine piece;
        piece.points.push_back(segment.GetBeginPoint() * toMetres);
        piece.points.push_back(segment.GetEndPoint() * toMetres);
        line.Append(piece);
    }
}

bool isUnitScale(const CZKIMVector& scale)
{
    // All three axes must be close to 1: 1.0005 counts as unit scale, 1.002 does not.
    return std::abs(scale.GetX() - 1.0) < kUnitScaleTolerance && std::abs(scale.GetY() - 1.0) < kUnitScaleTolerance &&
           std::abs(scale.GetZ() - 1.0) < kUnitScaleTolerance;
}

// Scales, re-orients and splits a converted include into stored pieces; returns their GUIDs.
std::vector<ZKSmartFormat::SZKFTGuid> storeIncludePieces(MatMap local, const CZKIMVector& scale, bool reOrient,
                                                         SZKTLSaveIncludeCache& cache)
{
    if (!isUnitScale(scale)) {
        const CZKIMTransf scaling = CZKIMMatrix4::Scale(scale).ToTransf();
        for (auto& entry : local)
            entry.second.Transform(scaling);
    }
    // Follows the scaling, so that orientation is worked out on the final vertex positions.
    if (reOrient)
        CZKTLGeoTool::ReOrientMatMap(local);
    std::vector<MatMap> pieces;
    CZKTLGeoTool::SplitTrangleGetherMatMap(local, kIncludePieceLimit, pieces);
    std::vector<ZKSmartFormat::SZKFTGuid> guids;
    for (MatMap& piece : pieces) {
        ZKSmartFormat::SZKFTGuid guid;
        guid.SetText(CZKTLStrTool::GetNewWGuid());
        // Every piece gets a new GUID, and its content moves into the cache. The GUIDs are what
        // remains to the caller for building placements.
        cache.meshes[guid] = std::move(piece);
        guids.push_back(guid);
    }
    return guids;
}

// Places one included geometry of the current material into `instances`.
void convertInclude(const ZKSmartZkg::SZKLGZkgGeoInclude& include, const SZKTLMat& mat, InstanceMap& instances,
                    CZKLGBlockReader* reader, SZKTLSaveTextureFileCache& textureCache,
                    SZKTLSaveIncludeCache& includeCache, IncludeGeoMap& includeGeos, bool reOrient,
                    std::vector<std::wstring>& chain)
{
    auto stored = includeGeos.find(include.identification);
    // The flattened form is kept by identification, so later placements of the same include need
    // no reader. A failed or empty load is not recorded and is tried again at the next placement.
    if (stored == includeGeos.end()) {
        SZKLGZkgGeo loaded;
        if (reader == nullptr || !reader->GetGeoByIdentification(include.identification, loaded))
            return;
        AttrGeoMap flattened;
        CZKTLGeoTool::HandleGeoExtract(SZKLGZkgAttr(), loaded, flattened, CZKIMTransf());
        if (flattened.empty())
            return;
        stored = includeGeos.emplace(include.identification, std::move(flattened)).first;
    }

    // The include is converted into maps of its own with an empty parent attribute. Its meshes
    // thus stay in local coordinates and can be shared by placements that differ in material or
    // position.
    MatMap localMats;
    InstanceMap localInstances;
    const AttrGeoMap geoMap = stored->second;  // the recursion may add to includeGeos
    // The identification stays on the chain for just this recursive call. Popping it again allows
    // the same include to appear later beside this one.
    chain.push_back(include.identification);
    convertAttrMap(SZKLGZkgAttr(), geoMap, localMats, localInstances, reader, textureCache, includeCache,
                   includeGeos, reOrient, chain);
    chain.pop_back();

    // Scale goes into the stored mesh; rotation, then the translation in metres, into the placement.
    CZKIMMatrix4 rotation;
    CZKIMVector scale;
    CZKIMMatrix4::Decompose(include.transf, rotation, scale);
    // Points stand on the left of a transform here, so the left factor acts first. The meshes are
    // already in metres, hence a translation of 2500 mm has to become 2.5.
    const CZKIMTransf placement =
        rotation.ToTransf() *
        ZKIM::GeometryPrimitiveResource::translate_transf(include.transf.translation() * kMillimetresToMetres);

    if (!localMats.empty()) {
        auto& byScale = includeCache.byIdentification[include.identification];
        const SZKTLScaleKey key{scale.GetX(), scale.GetY(), scale.GetZ()};
        auto list = byScale.find(key);
        // Pieces are stored per identification and scale. A second placement with equal scale
        // reuses the GUIDs and discards localMats, while another scale gets its own pieces.
        if (list == byScale.end())
            list = byScale.emplace(key, storeIncludePieces(std::move(localMats), scale, reOrient, includeCache)).first;
        // Placements are filed under the material of the including geometry; the stored pieces
        // keep the materials found inside the include.
        auto& placements = instances[mat];
        for (const auto& guid : list->second) {
            SZKTLRelInclude rel;
            rel.guid = guid;
            rel.transf = placement;
            placements.push_back(rel);
        }
    }
    for (const auto& [innerMat, innerPlacements] : localInstances) {
        if (innerPlacements.empty())
            continue;
        // Starts from a fresh copy of the outer material for each inner one, so that nothing
        // merged for one inner material carries over to the next.
        SZKTLMat merged = mat;
        CZKTLGeoTool::MergeMat(merged, innerMat);
        auto& placements = instances[merged];
        for (SZKTLRelInclude rel : innerPlacements) {
            // rel is a copy, and the product applies the inner placement first and the outer one
            // after it.
            rel.transf *= placement;
            placements.push_back(rel);
        }
    }
}

// Converts the triangles and step lines of `geoMap` into `matMap` and hands
// every included geometry with its material to `onInclude`; `toMat` (attribute,
// material) gives each material and may end the conversion by returning false.
template <typename ToMat, typename OnInclude>
bool convertGeometry(const SZKLGZkgAttr& parent, const AttrGeoMap& geoMap, MatMap& matMap, bool reOrient,
                     ToMat&& toMat, OnInclude&& onInclude)
{
    const CZKIMTransf toMetres = ZKIM::GeometryPrimitiveResource::scale_transf(kMillimetresToMetres);
    for (const auto& [attr, geo] : geoMap) {
        // Every entry starts again from the parent, so attributes merged for one entry do not leak
        // into the next.
        SZKLGZkgAttr effective = parent;
        CZKTLGeoTool::MergeZkgAttr(effective, attr);
        SZKTLMat mat;
        // Entries converted before this point stay in matMap, so a false result can leave it
        // partly filled.
        if (!toMat(effective, mat))
            return false;
        mat.twoSidedFace = true;

        if (!geo.trangles.empty()) {
            // Different attributes that lead to equal materials share one batch here.
            auto& batch = matMap[mat];
            // The set is copied because scaling and re-orienting change it, while geoMap belongs
            // to the caller and is const.
            for (auto set : geo.trangles) {
                set.Transform(toMetres);
                if (reOrient)
                    ZKIM::ALGORITHM::CZKIMMeshShellAlgorithm::ReOrientTrangleIndex(set.positions, set.indices);
                batch.AddGeoTrangle(set);
            }
        }
        if (!geo.lineSegments.empty()) {
            // The type is part of the material used as key for the lines. It goes back to 0
            // afterwards because the includes below receive the same mat.
            mat.type = kStepLineMaterialType;
            appendSegmentsInMetres(geo, matMap[mat].stepLine);
            mat.type = 0;
        }
        for (const auto& include : geo.includes)
            onInclude(include, mat);
    }
    return true;
}

void convertAttrMap(const SZKLGZkgAttr& parent, const AttrGeoMap& geoMap, MatMap& matMap, InstanceMap& instances,
                    CZKLGBlockReader* reader, SZKTLSaveTextureFileCache& textureCache,
                    SZKTLSaveIncludeCache& includeCache, IncludeGeoMap& includeGeos, bool reOrient,
                    std::vector<std::wstring>& chain)
{
    // The material callback returns true in every case, so the conversion cannot end early and its
    // result needs no check.
    convertGeometry(
        parent, geoMap, matMap, reOrient,
        [&](const SZKLGZkgAttr& attr, SZKTLMat& mat) {
            CZKTLGeoTool::CvtAttrToMat(attr, mat, reader, textureCache);
            return true;
        },
        [&](const ZKSmartZkg::SZKLGZkgGeoInclude& include, const SZKTLMat& mat) {
            // If A includes B and B includes A, the chain holds A and B when the inner A is met,
            // and that inner A is left out.
            if (std::find(chain.begin(), chain.end(), include.identification) != chain.end())
                return;
            convertInclude(include, mat, instances, reader, textureCache, includeCache, includeGeos, reOrient,
                           chain);
        });
}

// Fills `mat` from the flagged fields of `attr`; `textureOf` (identification,
// hasAlpha, texture-coordinate transform) gives the file of each texture,
// setting hasAlpha only when it finds one.
template <typename TextureOf>
void attrToMat(const SZKLGZkgAttr& attr, SZKTLMat& mat, TextureOf&& textureOf)
{
    using A = SZKLGZkgAttr;
    bool hasAlpha = false;
    if ((attr.flags & A::kTexture) && !attr.texture.empty()) {
        CZKIMTransf texTransf;
        // The transform of this texture alone determines uvTrans; those of the textures further
        // down go into unused. An identity transform leaves uvTrans as it was.
        mat.albedoTexture = textureOf(attr.texture, hasAlpha, texTransf);
        if (!texTransf.identity())
            setUvTransform(texTransf, mat);
    }
    // The extended albedo colour wins when both colours are flagged.
    if (attr.extFlags & A::kAlbedoColor)
        mat.albedoColor = attr.albedoColor;
    else if (attr.flags & A::kColor)
        mat.albedoColor = attr.color;
    if (((attr.extFlags & A::kAlbedoColor) || (attr.flags & A::kColor)) && mat.albedoColor.a < 255)
        hasAlpha = true;
    if ((attr.flags & A::kZBufferPriority) && attr.zbufferPriority >= 1 &&
        attr.zbufferPriority <= kMaxInflationPriority) {
        mat.geometryInflation = true;
        // Priorities 1 to 8 give coefficients from -0.01 to -0.08. Priority 0 or anything above 8
        // leaves the inflation settings alone.
        mat.geometryInflationCoefficient = static_cast<float>(attr.zbufferPriority) * -0.01f;
    }
    const std::uint32_t e = attr.extFlags;
    ZKSmartTool::CopyFlaggedZkgValues(attr, mat);
    CZKIMTransf unused;
    if ((e & A::kNormalTexture) && !attr.normalTexture.empty())
        mat.normalTexture = textureOf(attr.normalTexture, hasAlpha, unused);
    if (e & A::kNotTwoSided)
        mat.twoSidedFace = false;
    if (e & A::kNoWorldShadow)
        mat.castWorldShadow = false;
    if (e & A::kNoShadow)
        mat.castShadow = false;
    if ((e & A::kAoMapTexture) && !attr.aoMapTexture.empty())
        mat.aoMapTexture = textureOf(attr.aoMapTexture, hasAlpha, unused);
    if (e & A::kEmission) {
        mat.emission = true;
        // The name may be empty here, since emission can be flagged without a texture. Both
        // resolvers answer an empty name with an empty string.
        mat.emissionTexture = textureOf(attr.emissionTexture, hasAlpha, unused);
    }
    if (e & A::kLightmap) {
        mat.lightmap = true;
        if (!attr.lightmapTexture.empty())
            mat.lightmapTexture = textureOf(attr.lightmapTexture, hasAlpha, unused);
    }
    if (e & A::kPlnReflectDis)
        mat.planarReflection = true;
    mat.comTransparent = hasAlpha;
}

}  // namespace

void CZKTLGeoTool::CvtAttrToMat(const SZKLGZkgAttr& attr, SZKTLMat& mat, CZKLGBlockReader* reader,
                                SZKTLSaveTextureFileCache& cache)
{
    // Shares attrToMat with the cache-only conversion; the difference is that this resolver may
    // load an image and write a file.
    attrToMat(attr, mat, [&](const std::wstring& identification, bool& hasAlpha, CZKIMTransf& texTransf) {
        return GetFileByZkgTextureName(identification, reader, hasAlpha, texTransf, cache);
    });
}

std::wstring CZKTLGeoTool::GetFileByZkgTextureName(const std::wstring& identification, CZKLGBlockReader* reader,
                                                   bool& hasAlpha, CZKIMTransf& texTransf,
                                                   SZKTLSaveTextureFileCache& cache)
{
    if (identification.empty())
        return std::wstring();
    // Reset first, so that after a failed load from an unknown source no transform of an earlier
    // texture remains.
    texTransf = CZKIMTransf();
    // A hit returns without touching the reader or the disk.
    if (const SZKTLTextureFileEntry* cached = cachedTexture(identification, cache)) {
        hasAlpha = cached->hasAlpha;
        texTransf = cached->transf;
        return cached->file;
    }

    CZKTLComImage image;
    SZKTLTextureFileEntry entry;
    // Failures are not cached, so a later request for the same identification tries again.
    if (!loadTextureImage(identification, reader, cache, image, entry.text, texTransf) || image.GetWidth() == 0 ||
        image.GetHeight() == 0)
        return std::wstring();
    // Comes before the alpha test and the saving, so both see the final pixels.
    if (cache.powerOfTwo)
        image.NormlizePowerTwo();
    entry.hasAlpha = image.CheckHaveAlph();
    // JPEG has no alpha channel, so images with transparency need PNG.
    const std::wstring extension = entry.hasAlpha ? L".png" : L".jpg";
    // The GUID keeps temporary names distinct, and using the target directory makes the later step
    // a plain rename.
    const std::wstring temporary = cache.dir + CZKTLStrTool::GetNewWGuid() + L"_tmp" + extension;
    if (!image.SaveFile(temporary))
        return std::wstring();

    // Named by content: identical images share one file, across conversions into the same dir too.
    entry.file = CZKTLStrTool::CalcFileMd5(temporary) + CZKTLFileTool::GetExtName(temporary);
    const std::wstring finalPath = cache.dir + entry.file;
    // A file with this name already has the same content, so the temporary one is superfluous.
    if (CZKTLFileTool::IsFileExist(finalPath)) {
        CZKTLFileTool::Delete(temporary);
    } else if (!CZKTLFileTool::RenameFile(temporary, finalPath)) {
        CZKTLFileTool::DeleteIfExsit(temporary);
        return std::wstring();
    }
    entry.transf = texTransf;
    hasAlpha = entry.hasAlpha;
    // Recorded once the final file is in place, so a failed save or rename leaves no entry. The
    // entry holds the file name without cache.dir.
    cache.files[identification] = entry;
    return entry.file;
}

void CZKTLGeoTool::CvtAttrMapToMatMap(const SZKLGZkgAttr& parent, const AttrGeoMap& geoMap, MatMap& matMap,
                                      InstanceMap& instances, CZKLGBlockReader* reader,
                                      SZKTLSaveTextureFileCache& textureCache, SZKTLSaveIncludeCache& includeCache,
                                      IncludeGeoMap& includeGeos, bool reOrient)
{
    // The chain starts empty: geoMap has no identification, and the recursion adds the includes as
    // it enters them.
    std::vector<std::wstring> chain;
    convertAttrMap(parent, geoMap, matMap, instances, reader, textureCache, includeCache, includeGeos, reOrient,
                   chain);
}

bool CZKTLGeoTool::CvtAttrMapToMatMapFromCache(const SZKLGZkgAttr& parent, const AttrGeoMap& geoMap,
                                               MatMap& matMap, const SZKTLSaveTextureFileCache& textureCache,
                                               bool reOrient)
{
    bool complete = true;
    const auto textureOf = [&](const std::wstring& identification, bool& hasAlpha, CZKIMTransf& texTransf) {
        // An empty name means no texture was asked for and must not count as missing.
        if (identification.empty())
            return std::wstring();
        texTransf = CZKIMTransf();
        const SZKTLTextureFileEntry* cached = cachedTexture(identification, textureCache);
        if (!cached) {
            // Not reported at once: attrToMat finishes the material, and the callback below then
            // returns complete, which ends the conversion. On false the caller should discard
            // matMap, as earlier entries may already be in it.
            complete = false;
            return std::wstring();
        }
        hasAlpha = cached->hasAlpha;
        texTransf = cached->transf;
        return cached->file;
    };
    return convertGeometry(
        parent, geoMap, matMap, reOrient,
        [&](const SZKLGZkgAttr& attr, SZKTLMat& mat) {
            attrToMat(attr, mat, textureOf);
            return complete;
        },
        [](const ZKSmartZkg::SZKLGZkgGeoInclude&, const SZKTLMat&) {});
}

void CZKTLGeoTool::ReOrientMatMap(MatMap& map)
{
    // Works in place on the indices of each layout of each batch. The material keys are not
    // touched, so the order of the map stays valid.
    for (auto& entry : map)
        for (auto& layout : entry.second.trangleMap)
            ZKIM::ALGORITHM::CZKIMMeshShellAlgorithm::ReOrientTrangleIndex(layout.second.positions,
                                                                           layout.second.indices);
}

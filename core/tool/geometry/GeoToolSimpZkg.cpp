/*
 * Turns a model file into a simplified one grouped by material, and writes a material map straight
 * to a file for tests. For the conversion, IterZkg drives a walker: OnBegin stores the head,
 * OnDealGeo flattens, simplifies and merges geometry, and OnEnd regroups it by attribute, scales
 * it and saves it. Materials and attributes are matched through equal SZKTLMat keys, so both sides
 * must build those keys alike.
 */
#include <filesystem>
#include <map>

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/geometry/ZkgFileWrite.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/geomodel/CZKIMStringAlgorithm.h"

using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartPyramid::MatMap;
using ZKSmartPyramid::SZKTLMat;
using ZKSmartZkg::CZKLGBlockReader;
using ZKSmartZkg::SZKLGZkgAttr;
using ZKSmartZkg::SZKLGZkgBlockHeadInfo;
using ZKSmartZkg::SZKLGZkgGeo;

namespace {

// Material maps are in metres, native model files in millimetres.
constexpr double kMetresToMillimetres = 1000.0;
const wchar_t* const kOutlineModHeader = L"outlinemod";
const wchar_t* const kTestHeader = L"test";

// Texture files of the conversion go into "<output name>_textures/" beside the output file.
std::wstring textureDirFor(const std::wstring& output)
{
    // Made absolute first, because a bare file name has an empty parent path.
    const std::filesystem::path absolute(CZKTLStrTool::GetAbsPath(output));
    const std::wstring name = CZKTLFileTool::GetPureName(output) + L"_textures";
    return (absolute.parent_path() / name).wstring() + L"/";
}

// Collects the simplified triangles of a file per material, and the first attribute of each material.
class CZKTLZkgCvtWalker : public IZKTLZkgWalk
{
public:
    CZKTLZkgCvtWalker(const std::wstring& textureDir, const std::wstring& output, double fraction)
        : output_(output), fraction_(fraction)
    {
        textureCache_.powerOfTwo = true;
        textureCache_.dir = textureDir;
    }

    void OnBegin(const SZKLGZkgBlockHeadInfo& head, CZKLGBlockReader* /*reader*/, std::uint32_t /*total*/) override
    {
        head_ = head;
    }

    bool IsSplitSubGeo() override { return false; }

    void OnDealGeo(const ZKSmartZkg::SZKLGZkgCompGeo& /*compGeo*/, const SZKLGZkgAttr& attr, const SZKLGZkgGeo& geo,
                   CZKLGBlockReader* reader) override
    {
        // The result feeds both the material conversion and the attribute loop below, so both see
        // the same attributes.
        const ZKSmartPyramid::AttrGeoMap flat = CZKTLGeoTool::FlattenWithIncludes(attr, geo, reader, includeGeos_);

        MatMap matMap;
        CZKTLGeoTool::CvtAttrMapToMatMap(SZKLGZkgAttr(), flat, matMap, instances_, reader, textureCache_,
                                         includeCache_, includeGeos_, false);
        // Simplifies this geometry's batches before they are merged. Running it on simplified_
        // instead would reduce earlier triangles again with each call.
        CZKTLGeoTool::DealSimpMatMap(matMap, fraction_);
        for (const auto& [mat, batch] : matMap)
            simplified_[mat].Merge(batch);

        for (const auto& [geoAttr, flatGeo] : flat)
        {
            // An attribute without triangles must not claim a material, since the first one
            // recorded stays.
            if (flatGeo.trangles.empty())
                continue;
            SZKTLMat key;
            CZKTLGeoTool::CvtAttrToMat(geoAttr, key, reader, textureCache_);
            // The key has to equal the one under which the batch sits in simplified_, twoSidedFace
            // included, or OnEnd will not find an attribute and leaves the batch out.
            key.twoSidedFace = true;
            if (materialAttrs_.count(key))
                continue;
            // Reached once per material, so textures are collected just for attributes that can
            // end up in the output.
            recordTextureGeo(geoAttr, reader);
            materialAttrs_.emplace(key, geoAttr);
        }
    }

    void OnEnd() override
    {
        const CZKIMTransf toMillimetres = ZKIM::GeometryPrimitiveResource::scale_transf(kMetresToMillimetres);
        // Batches whose materials lead to the same attribute are gathered into one geometry.
        std::map<SZKLGZkgAttr, SZKLGZkgGeo> byAttr;
        for (const auto& [mat, batch] : simplified_)
        {
            const auto attr = materialAttrs_.find(mat);
            if (attr == materialAttrs_.end())
                continue;
            SZKLGZkgGeo& geo = byAttr[attr->second];
            // Binds by value, so scaling and moving work on a copy and simplified_ stays in
            // metres.
            for (auto [flag, set] : batch.trangleMap)
            {
                set.Transform(toMillimetres);
                geo.trangles.push_back(std::move(set));
            }
        }
        for (auto& [attr, geo] : byAttr)
            root_.subGeos.push_back({attr, std::move(geo)});
        save(ZKIM::ALGORITHM::CZKIMStringAlgorithm::UnicodeToAnsi(output_));
    }

private:
    // Keeps the geometry behind a texture name, once per name, for the writer. A name the reader
    // cannot resolve is not stored.
    void recordTextureGeo(const SZKLGZkgAttr& attr, CZKLGBlockReader* reader)
    {
        if (!(attr.flags & SZKLGZkgAttr::kTexture) || attr.texture.empty() || textureGeos_.count(attr.texture) ||
            !reader)
            return;
        SZKLGZkgGeo texture;
        if (reader->GetGeoByIdentification(attr.texture, texture))
            textureGeos_.emplace(attr.texture, std::move(texture));
    }

    // An existing file is never overwritten.
    void save(const std::string& path)
    {
        // Widens the narrowed path again, so the check looks at the same name that is passed to
        // the writer.
        const std::filesystem::path target(ZKIM::ALGORITHM::CZKIMStringAlgorithm::AnsiToUnicode(path));
        std::error_code error;
        // The error_code overloads report a failed query without throwing.
        if (!target.empty() && std::filesystem::exists(target, error) && !std::filesystem::is_directory(target, error))
            return;
        // Copies the source head and replaces its name, so the other head values carry over. root_
        // is moved out below, which makes the walker good for a single run.
        SZKLGZkgBlockHeadInfo head = head_;
        head.name = kOutlineModHeader;
        (void)ZKSmartTool::WriteOneCompZkg(path, head, textureGeos_, std::move(root_));
    }

    SZKLGZkgBlockHeadInfo head_;
    // This and the three members below last for the whole walk, so what one geometry puts into
    // them is there for the next.
    ZKSmartPyramid::SZKTLSaveTextureFileCache textureCache_;
    ZKSmartPyramid::InstanceMap instances_;
    ZKSmartPyramid::SZKTLSaveIncludeCache includeCache_;
    ZKSmartPyramid::IncludeGeoMap includeGeos_;
    // Simplified batches of the geometries so far, still in metres.
    MatMap simplified_;
    // First attribute seen for each material; it stands for later attributes with an equal
    // material.
    std::map<SZKTLMat, SZKLGZkgAttr> materialAttrs_;
    std::map<std::wstring, SZKLGZkgGeo> textureGeos_;
    SZKLGZkgGeo root_;
    std::wstring output_;
    double fraction_;
};

}  // namespace

void CZKTLGeoTool::CvtZkgToSimpZkgFile(const std::wstring& source, double fraction, const std::wstring& output)
{
    // The directory is created before the walk, because textures are handled during it while the
    // model itself is saved in OnEnd.
    const std::wstring textureDir = textureDirFor(output);
    CZKTLFileTool::CreateAbsentDir(textureDir);
    CZKTLZkgCvtWalker walker(textureDir, output, fraction);
    IterZkg(source, &walker);
}

// Writes one sub-geometry per material. Of the material just the albedo colour is kept and no
// texture geometry is passed on. Unlike the walker's save, it does not look for an existing file
// first.
void CZKTLGeoTool::CvtTestMatMapToZkgFile(const MatMap& map, const std::wstring& path)
{
    const CZKIMTransf toMillimetres = ZKIM::GeometryPrimitiveResource::scale_transf(kMetresToMillimetres);
    SZKLGZkgGeo root;
    for (const auto& [mat, batch] : map)
    {
        ZKSmartZkg::SZKLGZkgSubGeo sub;
        sub.attr.albedoColor = mat.albedoColor;
        ZKSmartZkg::SZKLGZkgGeoTrangle set;
        // Sets with different flags are joined into one, then scaled together.
        for (const auto& [flag, batchSet] : batch.trangleMap)
            set.Append(batchSet);
        set.Transform(toMillimetres);
        sub.geo.trangles.push_back(std::move(set));
        root.subGeos.push_back(std::move(sub));
    }
    SZKLGZkgBlockHeadInfo head;
    head.name = kTestHeader;
    (void)ZKSmartTool::WriteOneCompZkg(ZKIM::ALGORITHM::CZKIMStringAlgorithm::UnicodeToAnsi(path), head, {},
                                       std::move(root));
}

/*
 * Numbers all triangle sets of a model from 0 and lists for each its material and placements,
 * together with a box around everything placed. Sets of the material map come first with one
 * placement each, followed by the included meshes, which are shared between their placements. The
 * result points into the material map and the include cache, so both must outlive it.
 */
#include "core/tool/geometry/outline/OutlineInput.h"

#include <vector>

#include "core/tool/geometry/CZKTLGeoTool.h"

namespace ZKSmartTool {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartPyramid::SZKTLMat;

namespace {

// The box in the set's own coordinates, before any placement.
CZKIMBoundingBox positionBox(const ZKSmartZkg::SZKLGZkgGeoTrangle& set)
{
    CZKIMBoundingBox box;
    for (const auto& position : set.positions)
        box.AddPosition(position);
    return box;
}

// Keeps meshes, materials and local boxes in step under one id.
class InputBuilder
{
public:
    explicit InputBuilder(SZKTLOutlineInput& input) : input_(input) {}

    unsigned add(ZKSmartZkg::SZKLGZkgGeoTrangle& set, const SZKTLMat& mat, const CZKIMTransf& placement)
    {
        // Ids stay dense because nothing is ever removed: the current count is the next free
        // number.
        const auto id = static_cast<unsigned>(input_.meshes.size());
        input_.meshes[id] = SZKTLGeoTrangle{&set, mat.ZBufferPriority(), {placement}};
        input_.materials[id] = mat;
        localBoxes_.push_back(positionBox(set));
        input_.box.AddBox(localBoxes_.back() * placement);
        return id;
    }

    // The id must come from add: an unknown one would create an empty mesh and read past the local
    // boxes. Reusing the stored box saves a walk over all vertices per placement.
    void place(unsigned id, const CZKIMTransf& placement)
    {
        input_.meshes[id].instances.push_back(placement);
        input_.box.AddBox(localBoxes_[id] * placement);
    }

private:
    SZKTLOutlineInput& input_;
    std::vector<CZKIMBoundingBox> localBoxes_;  // by id
};

}  // namespace

SZKTLOutlineInput MakeOutlineInput(ZKSmartPyramid::MatMap& matMap, const ZKSmartPyramid::InstanceMap& includes,
                                   ZKSmartPyramid::SZKTLSaveIncludeCache& includeCache)
{
    SZKTLOutlineInput input;
    InputBuilder builder(input);
    const CZKIMTransf identity;
    for (auto& [mat, gether] : matMap)
        for (auto& [layout, set] : gether.trangleMap)
            builder.add(set, mat, identity);

    std::map<ZKSmartFormat::SZKFTGuid, std::vector<unsigned>> idsOfMesh;
    for (const auto& [mat, placements] : includes) {
        for (const auto& placement : placements) {
            const auto seen = idsOfMesh.find(placement.guid);
            // A mesh of 3 sets placed 4 times ends as 3 ids with 4 instances each, not as 12
            // meshes.
            if (seen != idsOfMesh.end()) {
                for (unsigned id : seen->second)
                    builder.place(id, placement.transf);
                continue;
            }
            // The entry is made before the cache lookup, so a guid the cache lacks keeps an empty
            // list and its later placements add nothing.
            std::vector<unsigned>& ids = idsOfMesh[placement.guid];
            const auto mesh = includeCache.meshes.find(placement.guid);
            if (mesh == includeCache.meshes.end())
                continue;
            for (auto& [inner, gether] : mesh->second) {
                // A fresh copy for each inner material keeps one merge from carrying over into the
                // next.
                SZKTLMat merged = mat;
                CZKTLGeoTool::MergeMat(merged, inner);
                for (auto& [layout, set] : gether.trangleMap)
                    ids.push_back(builder.add(set, merged, placement.transf));
            }
        }
    }
    return input;
}

}  // namespace ZKSmartTool

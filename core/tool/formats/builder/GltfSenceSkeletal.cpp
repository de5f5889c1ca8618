/*
 * Turns the scene nodes that carry both a mesh and a skin into skeletal mesh records of bones,
 * surfaces and animations. GetSketalAnimInfo names the unnamed nodes, then builds one sampler per
 * such node and lets it fill a record in three steps. Bones, vertex joint numbers and animation
 * frames use the joint's position in the skin's list, so that order ties the steps together. The
 * sampler works on the shared scene state: geometry goes through its material cache, and
 * animations pose the scene's nodes, whose world matrices are then read back.
 */
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/tool/formats/builder/CZKTLGltfSence.h"
#include "core/tool/formats/builder/detail/GltfSenceState.h"
#include "core/tool/formats/builder/detail/SceneMaterialToMat.h"
#include "core/tool/formats/builder/detail/ScenePrimitiveToTrangle.h"
#include "core/tool/formats/builder/detail/SenceMatrix.h"
#include "core/tool/formats/scene/SceneAnimationEval.h"
#include "core/tool/formats/scene/SceneTransforms.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartTool {

using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartPyramid::SZKTLSkeletalMeshInfo;

namespace {

// Samples one skinned mesh. Joint transforms are taken relative to the parent
// joint and carried from the glTF frame into the native one (toGltf first, then
// the transform, then toNative).
class SkinnedMeshSampler
{
public:
    SkinnedMeshSampler(SZKTLGltfSenceState& state, const ygltf::SceneSkin& skin)
        : m_state(state), m_skin(skin), m_toGltf(state.axisTransf), m_toNative(state.axisTransf.inverse())
    {
        // A joint listed twice keeps its first index, since emplace does not overwrite.
        for (std::size_t j = 0; j < skin.joints.size(); ++j)
            m_jointIndex.emplace(skin.joints[j], static_cast<int>(j));
    }

    void AddBones(SZKTLSkeletalMeshInfo& info) const;
    void AddGeometry(const ygltf::SceneMesh& mesh, const ZKSmartPyramid::SZKTLSurfaceIndex& surface,
                     SZKTLSkeletalMeshInfo& info);
    void AddAnimations(SZKTLSkeletalMeshInfo& info);

private:
    // Joint index of the joint's parent, -1 when the parent is no joint.
    int parentJoint(const ygltf::SceneNode* joint) const;
    CZKIMTransf pose(std::size_t j) const;
    // Products read left to right because points stand on the left, as in position * m_toNative;
    // swapping the factors would mix up the frames.
    CZKIMTransf toNative(const CZKIMTransf& transf) const { return m_toGltf * transf * m_toNative; }
    void addFrame(ZKSmartPyramid::SZKTLAnimInfo& animation) const;

    // State and skin are borrowed, so the sampler must not outlive either of them.
    SZKTLGltfSenceState& m_state;
    const ygltf::SceneSkin& m_skin;
    CZKIMTransf m_toGltf;
    CZKIMTransf m_toNative;
    std::map<const ygltf::SceneNode*, int> m_jointIndex;
};

int SkinnedMeshSampler::parentJoint(const ygltf::SceneNode* joint) const
{
    // Only the direct parent counts: a joint below a plain node gets -1 and is handled as a root,
    // even if another joint sits higher up.
    if (!joint || !joint->parent)
        return -1;
    const auto found = m_jointIndex.find(joint->parent);
    return found == m_jointIndex.end() ? -1 : found->second;
}

// Inverse bind matrix of joint j; the identity where the skin has none.
CZKIMTransf SkinnedMeshSampler::pose(std::size_t j) const
{
    return j < m_skin.poses.size() ? detail::SceneMatrixToTransf(m_skin.poses[j]) : CZKIMTransf();
}

void SkinnedMeshSampler::AddBones(SZKTLSkeletalMeshInfo& info) const
{
    for (std::size_t j = 0; j < m_skin.joints.size(); ++j) {
        const ygltf::SceneNode* joint = m_skin.joints[j];
        ZKSmartPyramid::SZKTLBoneInfo bone;
        if (joint)
            bone.name = CZKTLStrTool::CvtUtf8ToWStr(joint->name);
        bone.index = static_cast<std::int32_t>(j);
        bone.parent = parentJoint(joint);
        // The bind pose, relative to the parent's bind pose for a child joint.
        CZKIMTransf bind = pose(j).inverse();
        // The inverted matrix places the joint in the skin's space, and the parent's inverse bind
        // matrix takes that into the parent's space. A root keeps the whole transform.
        if (bone.parent != -1)
            bind = bind * pose(static_cast<std::size_t>(bone.parent));
        bone.transf = toNative(bind);
        info.bones.push_back(bone);
    }
}

void SkinnedMeshSampler::AddGeometry(const ygltf::SceneMesh& mesh, const ZKSmartPyramid::SZKTLSurfaceIndex& surface,
                                     SZKTLSkeletalMeshInfo& info)
{
    for (const auto& primitive : mesh.primitives) {
        // A fresh copy for each primitive, so one primitive's material does not leak into the
        // next. A primitive without a material keeps the one in the caller's surface.
        ZKSmartPyramid::SZKTLSurfaceIndex key = surface;
        if (primitive->material)
            detail::SceneMaterialToMat(m_state, *primitive->material, key.mat);
        // Set after SceneMaterialToMat, because a cached material replaces the whole record, this
        // field included.
        key.mat.type = 0;
        if (!primitive->normals.empty())
            key.mat.flatNormal = true;
        ZKSmartZkg::SZKLGZkgGeoTrangle set = detail::ToTrangle(*primitive);
        for (auto& position : set.positions)
            position = position * m_toNative;
        for (auto& normal : set.normals)
            normal = normal * m_toNative;
        const std::size_t count = primitive->positions.size();
        // Skinning is filled only when every vertex has both joints and weights; on a count
        // mismatch the set goes on without it.
        if (primitive->skinJoints.size() == count && primitive->skinWeights.size() == count) {
            set.skinning.resize(count);
            for (std::size_t v = 0; v < count; ++v) {
                std::copy_n(primitive->skinJoints[v].begin(), 4, set.skinning[v].joints);
                std::copy_n(primitive->skinWeights[v].begin(), 4, set.skinning[v].weights);
            }
        }
        // Primitives whose keys are equal gather under one surface entry.
        info.surfaces[key].AddGeoTrangle(set);
    }
}

// One frame per joint from the animated pose, relative to the parent joint.
void SkinnedMeshSampler::addFrame(ZKSmartPyramid::SZKTLAnimInfo& animation) const
{
    for (std::size_t j = 0; j < m_skin.joints.size(); ++j) {
        const ygltf::SceneNode* joint = m_skin.joints[j];
        CZKIMTransf local = joint ? detail::SceneMatrixToTransf(joint->worldMatrix) : CZKIMTransf();
        // The same parent test as in AddBones, so a frame is relative to the same joint as the
        // bone's bind pose. A result other than -1 also means that joint and joint->parent are not
        // null.
        if (parentJoint(joint) != -1)
            local = local * detail::SceneMatrixToTransf(joint->parent->worldMatrix).inverse();
        animation.frames[j].push_back(toNative(local));
    }
}

void SkinnedMeshSampler::AddAnimations(SZKTLSkeletalMeshInfo& info)
{
    ygltf::SceneGroup& scene = *m_state.scene;
    for (std::size_t g = 0; g < scene.animations.size(); ++g) {
        const ygltf::SceneAnimationGroup& group = *scene.animations[g];
        ZKSmartPyramid::SZKTLAnimInfo animation;
        // An unnamed group is called after its position, such as "animation0" for the first.
        animation.name = group.name.empty() ? L"animation" + std::to_wstring(g)
                                            : CZKTLStrTool::CvtUtf8ToWStr(group.name);
        for (std::size_t j = 0; j < m_skin.joints.size(); ++j)
            animation.joints.push_back(static_cast<std::int32_t>(j));
        // One list per joint must exist before addFrame, which appends to frames[j] by index.
        animation.frames.resize(m_skin.joints.size());

        // K frames from the earliest key on, the last one step before the latest key.
        std::size_t frameCount = 0;
        double first = 0;
        double last = 0;
        for (const auto& track : group.animations) {
            if (track->times.empty())
                continue;
            // frameCount stays 0 until a track with keys is met, so that track seeds the range
            // instead of the zeros above. Tracks with keys from 1 to 3 and from 2 to 5 give first
            // 1 and last 5.
            first = frameCount == 0 ? track->times.front() : std::min<double>(first, track->times.front());
            last = frameCount == 0 ? track->times.back() : std::max<double>(last, track->times.back());
            frameCount = std::max(frameCount, track->times.size());
        }
        // The groups pose the same nodes, so each one starts from a reset scene.
        ygltf::ResetAnimation(scene);
        for (std::size_t f = 0; f < frameCount; ++f) {
            // Four frames over keys from 0 to 2 fall at 0, 0.5, 1 and 1.5. The divisor cannot be 0
            // inside this loop.
            const double time = static_cast<double>(f) * (last - first) / static_cast<double>(frameCount) + first;
            for (const auto& track : group.animations)
                ygltf::EvalAnimation(*track, static_cast<float>(time));
            // Must come after all tracks are evaluated and before addFrame, which reads the nodes'
            // world matrices.
            ygltf::UpdateAnimatedTransforms(scene);
            addFrame(animation);
        }
        info.animations.push_back(std::move(animation));
    }
}

}  // namespace

void CZKTLGltfSence::GetSketalAnimInfo(std::vector<SZKTLSkeletalMeshInfo>& meshes,
                                       ZKSmartPyramid::SZKTLSurfaceIndex& surface)
{
    SZKTLGltfSenceState& state = *m_state;
    if (!state.scene)
        return;
    std::vector<std::unique_ptr<ygltf::SceneNode>>& nodes = state.scene->nodes;
    // Done before any bone is made, because AddBones copies the joint names. The fourth node, if
    // unnamed, becomes "node3".
    for (std::size_t n = 0; n < nodes.size(); ++n)
        if (nodes[n]->name.empty())
            nodes[n]->name = "node" + std::to_string(n);
    for (const auto& node : nodes) {
        // The node supplies just its mesh and skin; its own transform is not applied. Two nodes
        // that share a mesh give two records.
        if (!node->mesh || !node->skin)
            continue;
        SkinnedMeshSampler sampler(state, *node->skin);
        SZKTLSkeletalMeshInfo info;
        sampler.AddBones(info);
        sampler.AddGeometry(*node->mesh, surface, info);
        sampler.AddAnimations(info);
        meshes.push_back(std::move(info));
    }
}

}  // namespace ZKSmartTool

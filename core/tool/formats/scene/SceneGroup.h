#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/tool/formats/SceneValues.h"
#include "core/tool/formats/scene/SceneBatch.h"
#include "core/tool/formats/scene/SceneMaterial.h"

// The flat, pointer-linked scene model between native model content and glTF.
// A SceneGroup owns every record through its lists; all other pointers refer to
// records of the same group and never own them.
namespace ygltf {

struct SceneCamera {
    std::string name;
    bool ortho = false;
    float aspect = 1.0f;
    // 2 * atan(0.5).
    float yfov = 0.9272952f;
    float near = 0;
    float far = 0;
    float focus = 1.0f;
    float aperture = 0;
};

struct SceneMorphTarget {
    std::vector<SceneVec3> positions;
    std::vector<SceneVec3> normals;
    std::vector<SceneVec3> tangents;
    float weight = 0;
};

struct ScenePrimitive {
    std::string name;
    // 4 triangles, 1 lines.
    int mode = 4;
    SceneMaterial* material = nullptr;
    std::vector<SceneVec3> positions;
    std::vector<SceneVec3> normals;
    std::vector<SceneVec2> texcoords;
    std::vector<SceneVec2> texcoords1;
    std::vector<SceneVec4> colors;
    std::vector<float> radius;
    std::vector<SceneVec4> tangents;
    // Whole numbers, one per vertex.
    std::vector<float> batchIds;
    std::vector<float> materialIds;
    std::vector<std::uint8_t> outlineCoords;
    std::vector<SceneVec4> skinWeights;
    std::vector<SceneJoints> skinJoints;
    std::vector<std::int32_t> points;
    std::vector<SceneLine> lines;
    std::vector<SceneTriangle> triangles;
    // One byte per triangle corner; carried only inside the primitive compression.
    std::vector<std::uint8_t> cornerBytes;
    std::vector<std::unique_ptr<SceneMorphTarget>> morphTargets;
};

struct SceneMesh : SceneInstanceFields {
    std::string name;
    // Name of the glTF buffer that receives the mesh's geometry.
    std::string path;
    std::vector<std::unique_ptr<ScenePrimitive>> primitives;
};

struct SceneSkin;

struct SceneNode {
    std::string name;
    SceneCamera* camera = nullptr;
    SceneMesh* mesh = nullptr;
    SceneSkin* skin = nullptr;
    std::vector<SceneNode*> children;
    // Fixed matrix applied after the rest pose.
    SceneMatrix matrix = kSceneIdentityMatrix;
    // Rest pose.
    SceneQuat rotation = kSceneIdentityRotation;
    SceneVec3 scale{1, 1, 1};
    SceneVec3 translation{0, 0, 0};
    // Morph weights, also written by weight animations.
    std::vector<float> weights;
    // Animated pose.
    SceneQuat animRotation = kSceneIdentityRotation;
    SceneVec3 animScale{1, 1, 1};
    SceneVec3 animTranslation{0, 0, 0};
    // Computed by UpdateParents, UpdateTransforms and UpdateAnimatedTransforms.
    SceneNode* parent = nullptr;
    SceneMatrix worldMatrix = kSceneIdentityMatrix;
    SceneMatrix localMatrix = kSceneIdentityMatrix;
    // Left alone by the glTF conversions.
    SceneMatrix spareMatrix = kSceneIdentityMatrix;
};

struct Scene {
    std::string name;
    // Root nodes.
    std::vector<SceneNode*> nodes;
};

// Interpolation codes of SceneAnimation, in the order of the glTF names.
enum SceneInterpolation : int {
    kSceneInterpolationLinear = 0,
    kSceneInterpolationStep = 1,
    kSceneInterpolationCatmullRom = 2,
    kSceneInterpolationCubicSpline = 3,
};

// One animated property of one or more nodes. The first non-empty key list of
// translation, rotation, scale, weights is the animated one. A cubic spline
// holds three entries per key time (in-tangent, value, out-tangent).
struct SceneAnimation {
    int interpolation = kSceneInterpolationStep;
    std::vector<SceneNode*> targets;
    // Ascending.
    std::vector<float> times;
    std::vector<SceneVec3> translation;
    std::vector<SceneQuat> rotation;
    std::vector<SceneVec3> scale;
    std::vector<std::vector<float>> weights;
};

// One glTF animation.
struct SceneAnimationGroup {
    std::string name;
    // Name of the glTF buffer that receives the animation data.
    std::string path;
    std::vector<std::unique_ptr<SceneAnimation>> animations;
};

struct SceneSkin {
    std::string name;
    // Name of the glTF buffer that receives the skin data.
    std::string path;
    // Inverse bind matrix per joint.
    std::vector<SceneMatrix> poses;
    std::vector<SceneNode*> joints;
    SceneNode* skeleton = nullptr;
};

// The whole model. The inherited `transfs` and `transfbatchids` are the
// document-wide instance transforms.
struct SceneGroup : SceneInstanceFields {
    Scene* defaultScene = nullptr;
    std::vector<std::unique_ptr<SceneCamera>> cameras;
    std::vector<std::unique_ptr<SceneMaterial>> materials;
    std::vector<std::unique_ptr<SceneTexture>> textures;
    std::vector<std::unique_ptr<SceneMesh>> meshes;
    std::vector<std::unique_ptr<Scene>> scenes;
    // Every node of every scene, in document order.
    std::vector<std::unique_ptr<SceneNode>> nodes;
    std::vector<std::unique_ptr<SceneAnimationGroup>> animations;
    std::vector<std::unique_ptr<SceneSkin>> skins;

    // Component classes in order of first use; entry b of `classIds` is the
    // position in `classes` of the class of batch id b.
    std::vector<BatchClass> classes;
    std::vector<std::int32_t> classIds;
    std::vector<BatchPbrRecord> pbrRecords;
};

}  // namespace ygltf

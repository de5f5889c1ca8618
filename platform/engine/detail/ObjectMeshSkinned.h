#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Objects.h"

namespace Unigine {

// A mesh with a skeleton played by animation layers. Animations are the
// mesh's own, then those added from ".anim" files (named by their path);
// an animation's id is its number. Playing advances every layer's frame by
// the speed (frames per second) with the game clock; bone transforms blend
// the enabled layers by weight. Bone and frame transforms are bone-to-mesh, so
// a vertex moves by the sum over its weights of frame x inverse(bind). It is
// drawn with its vertices skinned on the CPU at the current frames.
class ObjectMeshSkinned : public ObjectMesh {
public:
    ~ObjectMeshSkinned() override;
    static Ptr<ObjectMeshSkinned> create(const Ptr<Mesh>& mesh);
    // "" gives no surfaces; an unreadable file is logged and gives none.
    static Ptr<ObjectMeshSkinned> create(const char* path);
    static Ptr<ObjectMeshSkinned> cast(const Ptr<Node>& node) { return node.dynamicAs<ObjectMeshSkinned>(); }

    // At least one layer; layer 0 starts enabled with weight 1.
    void setNumLayers(int num);
    int getNumLayers() const { return int(layers_.size()); }
    void setLayer(int layer, int enabled, float weight);
    int isLayerEnabled(int layer) const;
    float getLayerWeight(int layer) const;

    // Loads a ".anim" file; its id, -1 when unreadable.
    int addAnimation(const char* path, int unique = 0);
    int getNumAnimations() const;
    const char* getAnimationName(int num) const;
    // By name, or the first added animation whose file is named so; -1 for none.
    int findAnimation(const char* name) const;
    // -1 for a bad number.
    int getAnimationID(int num) const;
    int setAnimation(int layer, int id);
    // A known name, else a ".anim" path that is added; the id or -1.
    int setAnimation(int layer, const char* name);
    int getAnimation(int layer) const;
    // Frames run within from..to (-1: the animation's own range).
    float setFrame(int layer, float frame, int from = -1, int to = -1);
    float getFrame(int layer) const;

    void setLoop(int loop) { loop_ = loop != 0; }
    int getLoop() const { return loop_ ? 1 : 0; }
    void setSpeed(float speed) { speed_ = speed; }
    float getSpeed() const { return speed_; }
    void play();
    void stop();
    // 0 once stopped or past the last frame without looping.
    int isPlaying() const;

    // The bone's transform at the current frames (bind pose where no layer animates it).
    Math::mat4 getBoneTransform(int bone) const;
    // The vertex skinned at the current frames (the mesh's when it has no weights).
    Math::vec3 getSkinnedVertex(int num, int surface) const;

    int saveXml(const Ptr<Xml>& xml) const override;
    detail::DrawGeometry getDrawGeometry() const override;

protected:
    ObjectMeshSkinned();
    bool loadKind(const Xml& xml) override;
    Ptr<Node> copyKind() const override;

private:
    struct Layer {
        bool enabled = false;
        float weight = 0.0f;
        int animation = -1;
        float frame = 0.0f;  // at time
        float time = 0.0f;   // game time the frame was set or playing started
        int from = -1;
        int to = -1;
    };
    Layer* layerAt(int layer, const char* what) const;
    int numFrames(int animation) const;
    // The frame range of a layer: first and last frame.
    void frameRange(const Layer& layer, float& first, float& last) const;
    float frameAt(const Layer& layer, float now) const;
    bool boneFrame(int animation, int frame, int bone, Math::mat4& transform) const;
    // Per bone: its transform at the current frames x inverse(bind).
    std::vector<Math::mat4> boneMoves() const;

    std::vector<Layer> layers_;
    Ptr<Mesh> added_;  // animations from files
    std::vector<std::string> addedPaths_;
    bool loop_ = true;
    bool playing_ = false;
    float speed_ = 25.0f;
    mutable std::unique_ptr<detail::MeshData> skinned_;  // the last drawn vertices
    mutable uint64_t skinnedRevision_ = 0;
    mutable uint64_t skinnedFrom_ = 0;  // revision of the mesh they were skinned from
};

}  // namespace Unigine

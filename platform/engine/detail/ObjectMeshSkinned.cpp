/*
 * Animates a mesh by its bones and gives the moved vertices to drawing. Each layer plays one
 * animation, and its frame isn't advanced step by step but worked out from a stored frame, the
 * game time it was stored at and the speed. getBoneTransform() mixes the layers by weight,
 * boneMoves() turns the result into moves away from the mesh's own pose, and skin() applies those
 * to vertices and normals. Animation ids count the mesh's own animations first and then the added
 * ones, whose paths are kept in the same order.
 */
#include <algorithm>
#include <cmath>

#include "platform/engine/Objects.h"
#include "platform/engine/Players.h"
#include "platform/engine/detail/MeshAccess.h"

namespace Unigine {

namespace {

constexpr int MAX_LAYERS = 64;

float gameTime() {
    return Game::get()->getTime();
}

// The weighted sum of the moves of a point (w = 1) or direction (w = 0); unweighted: as it is.
Math::vec3 skin(const Math::vec3& v, float w, const detail::MeshWeight& weight,
                const std::vector<Math::mat4>& moves) {
    Math::vec3 skinned;
    float total = 0.0f;
    for (int i = 0; i < weight.count && i < 4; ++i) {
        const int bone = weight.bones[i];
        if (bone < 0 || size_t(bone) >= moves.size() || weight.weights[i] <= 0.0f) continue;
        const Math::vec4 moved = moves[size_t(bone)] * Math::vec4(v.x, v.y, v.z, w);
        skinned += Math::vec3(moved.x, moved.y, moved.z) * weight.weights[i];
        total += weight.weights[i];
    }
    // Weights needn't sum to 1: if 0.5 and 0.25 are used, their sum is divided by 0.75.
    return total > 0.0f ? skinned / total : v;
}

}  // namespace

ObjectMeshSkinned::~ObjectMeshSkinned() = default;

ObjectMeshSkinned::ObjectMeshSkinned() : ObjectMesh(OBJECT_MESH_SKINNED), added_(Mesh::create()) {
    // setNumLayers() refuses counts below 1, so layer 0 exists from here on, and isPlaying() reads
    // it unchecked.
    setNumLayers(1);
    layers_[0].enabled = true;
    layers_[0].weight = 1.0f;
}

Ptr<ObjectMeshSkinned> ObjectMeshSkinned::create(const Ptr<Mesh>& mesh) {
    Ptr<ObjectMeshSkinned> object = Ptr<ObjectMeshSkinned>::adopt(new ObjectMeshSkinned);
    if (mesh) object->assignMesh(mesh, "ObjectMeshSkinned::create");
    return object;
}

Ptr<ObjectMeshSkinned> ObjectMeshSkinned::create(const char* path) {
    Ptr<ObjectMeshSkinned> object = Ptr<ObjectMeshSkinned>::adopt(new ObjectMeshSkinned);
    if (path && *path) object->loadMesh(path);
    return object;
}

ObjectMeshSkinned::Layer* ObjectMeshSkinned::layerAt(int layer, const char* what) const {
    // The cast lets the const getters and the setters share one check. The pointer goes into
    // layers_, so it must not be kept across setNumLayers().
    if (layer >= 0 && layer < getNumLayers()) return const_cast<Layer*>(&layers_[size_t(layer)]);
    Log::error("ObjectMeshSkinned::%s(): bad layer %d", what, layer);
    return nullptr;
}

void ObjectMeshSkinned::setNumLayers(int num) {
    if (num < 1 || num > MAX_LAYERS) {
        Log::error("ObjectMeshSkinned::setNumLayers(): bad count %d", num);
        return;
    }
    layers_.resize(size_t(num));
}

void ObjectMeshSkinned::setLayer(int layer, int enabled, float weight) {
    if (Layer* found = layerAt(layer, "setLayer")) {
        found->enabled = enabled != 0;
        found->weight = weight;
    }
}

int ObjectMeshSkinned::isLayerEnabled(int layer) const {
    const Layer* found = layerAt(layer, "isLayerEnabled");
    return found && found->enabled ? 1 : 0;
}

float ObjectMeshSkinned::getLayerWeight(int layer) const {
    const Layer* found = layerAt(layer, "getLayerWeight");
    return found ? found->weight : 0.0f;
}

int ObjectMeshSkinned::addAnimation(const char* path, int) {
    const int number = added_->loadAnimation(path);
    if (number < 0) {
        Log::error("ObjectMeshSkinned::addAnimation(): can't read \"%s\"", path ? path : "");
        return -1;
    }
    // Added only after a successful read, so entry n stays the path of animation n in added_. With
    // 2 animations in the mesh, the first one added gets id 2.
    addedPaths_.push_back(path);
    return mesh().getNumAnimations() + number;
}

int ObjectMeshSkinned::getNumAnimations() const {
    return mesh().getNumAnimations() + added_->getNumAnimations();
}

const char* ObjectMeshSkinned::getAnimationName(int num) const {
    const int own = mesh().getNumAnimations();
    if (num >= 0 && num < own) return mesh().getAnimationName(num);
    if (num >= own && num < getNumAnimations()) return addedPaths_[size_t(num - own)].c_str();
    Log::error("ObjectMeshSkinned::getAnimationName(): bad animation %d", num);
    return "";
}

int ObjectMeshSkinned::findAnimation(const char* name) const {
    if (!name || !*name) return -1;
    for (int i = 0; i < getNumAnimations(); ++i)
        if (std::string(getAnimationName(i)) == name) return i;
    // An added animation also answers to the file name of its path.
    const int own = mesh().getNumAnimations();
    // "anims/run.anim" is found by "run.anim"; either kind of slash parts the name, and the
    // earliest match wins.
    for (size_t i = 0; i < addedPaths_.size(); ++i) {
        const std::string& path = addedPaths_[i];
        const size_t slash = path.find_last_of("/\\");
        if (path.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, name) == 0)
            return own + int(i);
    }
    return -1;
}

int ObjectMeshSkinned::getAnimationID(int num) const {
    return num >= 0 && num < getNumAnimations() ? num : -1;
}

int ObjectMeshSkinned::setAnimation(int layer, int id) {
    Layer* found = layerAt(layer, "setAnimation");
    if (!found) return -1;
    if (id < 0 || id >= getNumAnimations()) {
        Log::error("ObjectMeshSkinned::setAnimation(): bad animation id %d", id);
        return -1;
    }
    found->animation = id;
    return id;
}

int ObjectMeshSkinned::setAnimation(int layer, const char* name) {
    int id = findAnimation(name);
    // An unknown name is tried as a path. Once added, that path is found by the search above, so a
    // repeated call doesn't load it again.
    if (id < 0 && name && *name) id = addAnimation(name);
    return id < 0 ? -1 : setAnimation(layer, id);
}

int ObjectMeshSkinned::getAnimation(int layer) const {
    const Layer* found = layerAt(layer, "getAnimation");
    return found ? found->animation : -1;
}

int ObjectMeshSkinned::numFrames(int animation) const {
    const int own = mesh().getNumAnimations();
    if (animation < 0 || animation >= getNumAnimations()) return 0;
    return animation < own ? mesh().getNumAnimationFrames(animation)
                           : added_->getNumAnimationFrames(animation - own);
}

void ObjectMeshSkinned::frameRange(const Layer& layer, float& first, float& last) const {
    const int frames = numFrames(layer.animation);
    // A negative from or to stands for that end of the animation, and others are held to its last
    // frame: with 30 frames, 10 to 50 becomes 10 to 29.
    first = layer.from >= 0 ? float(std::min(layer.from, std::max(frames - 1, 0))) : 0.0f;
    last = layer.to >= 0 ? float(std::min(layer.to, std::max(frames - 1, 0))) : float(std::max(frames - 1, 0));
    if (last < first) last = first;
}

float ObjectMeshSkinned::frameAt(const Layer& layer, float now) const {
    float first = 0.0f, last = 0.0f;
    frameRange(layer, first, last);
    float frame = layer.frame + (playing_ ? (now - layer.time) * speed_ : 0.0f);
    // The last frame has a full frame's length of its own, in which a loop blends back to the
    // first: 0 to 9 spans 10, so 12.5 becomes 2.5.
    const float span = last - first + 1.0f;
    if (frame < first || frame >= last + 1.0f) {
        // fmod keeps the sign, so the span is added and fmod taken again: -1 in a span of 10 from
        // 0 becomes 9. Without looping, the frame is held at the end it passed.
        if (loop_)
            frame = first + std::fmod(std::fmod(frame - first, span) + span, span);
        else
            frame = std::clamp(frame, first, last);
    }
    return frame;
}

float ObjectMeshSkinned::setFrame(int layer, float frame, int from, int to) {
    Layer* found = layerAt(layer, "setFrame");
    if (!found) return 0.0f;
    found->from = from;
    found->to = to;
    found->frame = frame;
    // With the time set to now, frameAt() adds no elapsed time and only brings the frame into the
    // range, which must be stored before this.
    found->time = gameTime();
    found->frame = frameAt(*found, found->time);
    return found->frame;
}

float ObjectMeshSkinned::getFrame(int layer) const {
    const Layer* found = layerAt(layer, "getFrame");
    return found ? frameAt(*found, gameTime()) : 0.0f;
}

void ObjectMeshSkinned::play() {
    // Resetting the clocks of a running animation would throw it back to its stored frames.
    if (playing_) return;
    const float now = gameTime();
    // Starting each clock anew keeps the time spent stopped out of the frames.
    for (Layer& layer : layers_) layer.time = now;
    playing_ = true;
}

void ObjectMeshSkinned::stop() {
    const float now = gameTime();
    for (Layer& layer : layers_) {
        // Taken while playing_ is still set; after that, frameAt() would leave out the time
        // passed.
        layer.frame = frameAt(layer, now);
        layer.time = now;
    }
    playing_ = false;
}

int ObjectMeshSkinned::isPlaying() const {
    if (!playing_) return 0;
    if (loop_) return 1;
    // Layer 0 stands for all: without looping, the object counts as done when that layer reaches
    // its last frame, whatever the others do.
    const Layer& layer = layers_[0];
    float first = 0.0f, last = 0.0f;
    frameRange(layer, first, last);
    return layer.frame + (gameTime() - layer.time) * speed_ < last ? 1 : 0;
}

bool ObjectMeshSkinned::boneFrame(int animation, int frame, int bone, Math::mat4& transform) const {
    const int own = mesh().getNumAnimations();
    const Mesh& source = animation < own ? mesh() : *added_;
    const int number = animation < own ? animation : animation - own;
    Vector<short> bones;
    Vector<Math::mat4> transforms;
    if (!source.getAnimationBones(number, bones) || !source.getAnimationFrame(number, frame, transforms)) return false;
    // bones[i] names the bone that transforms[i] belongs to. A bone without an entry gives false,
    // and getBoneTransform() then leaves the layer out for it.
    for (size_t i = 0; i < bones.size() && i < transforms.size(); ++i) {
        if (bones[i] != bone) continue;
        transform = transforms[i];
        return true;
    }
    return false;
}

Math::mat4 ObjectMeshSkinned::getBoneTransform(int bone) const {
    if (bone < 0 || bone >= mesh().getNumBones()) {
        Log::error("ObjectMeshSkinned::getBoneTransform(): bad bone %d", bone);
        return {};
    }
    const float now = gameTime();
    Math::mat4 sum;
    float total = 0.0f;
    for (const Layer& layer : layers_) {
        if (!layer.enabled || layer.weight <= 0.0f || numFrames(layer.animation) == 0) continue;
        float first = 0.0f, last = 0.0f;
        frameRange(layer, first, last);
        const float frame = frameAt(layer, now);
        const int at = int(std::floor(frame));
        // Past the last frame, a loop blends towards the first and anything else holds still, so
        // in a loop of 0 to 9, frame 9.5 lies halfway between 9 and 0.
        const int next = at + 1 > int(last) ? (loop_ ? int(first) : at) : at + 1;
        Math::mat4 a, b;
        if (!boneFrame(layer.animation, at, bone, a) || !boneFrame(layer.animation, next, bone, b)) continue;
        const float blend = frame - float(at);
        // Frame 4.25 takes 0.75 of frame 4 and 0.25 of frame 5. The cells are walked as 16 floats
        // in a row from m00, so the layout of mat4 matters here. While total is 0, the identity
        // that sum starts as is dropped.
        for (int i = 0; i < 16; ++i) {
            const float value = (&a.m00)[i] * (1.0f - blend) + (&b.m00)[i] * blend;
            (&sum.m00)[i] = (total == 0.0f ? 0.0f : (&sum.m00)[i]) + value * layer.weight;
        }
        total += layer.weight;
    }
    // If no layer contributed, the mesh's own transform is used, which boneMoves() turns into no
    // move. Otherwise weights 1 and 3 count as 0.25 and 0.75.
    if (total == 0.0f) return mesh().getBoneTransform(bone);
    for (int i = 0; i < 16; ++i) (&sum.m00)[i] /= total;
    return sum;
}

std::vector<Math::mat4> ObjectMeshSkinned::boneMoves() const {
    std::vector<Math::mat4> moves;
    // The inverse takes a vertex from the mesh's pose into the bone's space, and the current
    // transform brings it out again; an unmoved bone gives the identity.
    for (int bone = 0; bone < mesh().getNumBones(); ++bone)
        moves.push_back(getBoneTransform(bone) * Math::inverse(mesh().getBoneTransform(bone)));
    return moves;
}

Math::vec3 ObjectMeshSkinned::getSkinnedVertex(int num, int surface) const {
    const Math::vec3 bind = mesh().getVertex(num, surface);
    if (num < 0 || num >= mesh().getNumWeights(surface)) return bind;
    const detail::MeshWeight& weight =
        detail::MeshAccess::data(mesh()).surfaces[size_t(surface)].weights[size_t(num)];
    return skin(bind, 1.0f, weight, boneMoves());
}

detail::DrawGeometry ObjectMeshSkinned::getDrawGeometry() const {
    const detail::MeshData& bind = detail::MeshAccess::data(mesh());
    if (bind.bones.empty()) return ObjectMesh::getDrawGeometry();
    const std::vector<Math::mat4> moves = boneMoves();
    // Skinning starts from a fresh copy of the mesh each time, since moving already moved vertices
    // would add up.
    auto skinned = std::make_unique<detail::MeshData>(bind);
    for (detail::MeshSurface& surface : skinned->surfaces)
        for (size_t v = 0; v < surface.weights.size(); ++v) {
            if (v < surface.vertices.size())
                surface.vertices[v] = skin(surface.vertices[v], 1.0f, surface.weights[v], moves);
            if (v < surface.normals.size()) {
                const Math::vec3 normal = skin(surface.normals[v], 0.0f, surface.weights[v], moves);
                // Opposed moves can cancel a normal out; the unmoved one is then kept, as a zero
                // length can't be normalized.
                if (Math::length(normal) > 0.0f) surface.normals[v] = Math::normalize(normal);
            }
        }
    const uint64_t from = ObjectMesh::getDrawGeometry().revision;
    // A still pose keeps its old buffer and revision. The mesh's revision is compared as well,
    // because a new mesh can differ in more than vertices and normals.
    const bool same =
        skinned_ && skinnedFrom_ == from && skinned_->surfaces.size() == skinned->surfaces.size() &&
        std::equal(skinned->surfaces.begin(), skinned->surfaces.end(), skinned_->surfaces.begin(),
                   [](const detail::MeshSurface& a, const detail::MeshSurface& b) {
                       return a.vertices == b.vertices && a.normals == b.normals;
                   });
    if (!same) {
        skinned_ = std::move(skinned);
        skinnedFrom_ = from;
        skinnedRevision_ = detail::nextDrawRevision();
    }
    detail::DrawGeometry geometry;
    geometry.mesh = skinned_.get();
    geometry.revision = skinnedRevision_;
    return geometry;
}

int ObjectMeshSkinned::saveXml(const Ptr<Xml>& xml) const {
    if (!ObjectMesh::saveXml(xml)) return 0;
    // Paths go out in the order added, and loadKind() adds them in that same order.
    for (const std::string& path : addedPaths_) xml->addChild("animation")->setData(path.c_str());
    return 1;
}

bool ObjectMeshSkinned::loadKind(const Xml& xml) {
    bool whole = ObjectMesh::loadKind(xml);
    for (int i = 0; i < xml.getNumChildren(); ++i) {
        const Ptr<Xml> child = xml.getChild(i);
        // A file that can't be read makes the result false, but the ones after it are still added.
        if (std::string(child->getName()) == "animation" && addAnimation(child->getData()) < 0) whole = false;
    }
    return whole;
}

Ptr<Node> ObjectMeshSkinned::copyKind() const {
    Ptr<ObjectMeshSkinned> copy = Ptr<ObjectMeshSkinned>::adopt(new ObjectMeshSkinned);
    copyMeshObject(*copy);
    detail::MeshAccess::copy(*added_, *copy->added_);
    copy->addedPaths_ = addedPaths_;
    // Layers carry their stored frame and time, so a playing copy goes on from the same frame.
    copy->layers_ = layers_;
    copy->loop_ = loop_;
    copy->playing_ = playing_;
    copy->speed_ = speed_;
    return copy;
}

}  // namespace Unigine

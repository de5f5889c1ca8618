/*
 * Holds an editable mesh in memory (surfaces with their vertex data, bones and animations) and
 * moves it to and from files. The state sits in one MeshData owned through data_, and most methods
 * look up their element with MeshAccess, passing their own name, and return a failure value when
 * the lookup gives null. Files pass through a byte vector, with reading and parsing kept as
 * separate steps that share one reason string. Some data must exist before other data: vertices
 * before weights, a parent bone before its children, and an animation's bones before its frames.
 */
#include "platform/engine/Mesh.h"

#include "platform/engine/detail/MeshAccess.h"
#include "platform/engine/detail/Paths.h"

namespace Unigine {
namespace {

using detail::inRange;
using detail::MeshAccess;
using detail::MeshSurface;

// Size limit of 2147483648 bytes handed to readFile() for meshes and animations alike. The size_t
// cast keeps the shift out of int, where this value doesn't fit.
constexpr size_t MAX_MESH_FILE = size_t(1) << 31;

// Target 0 is the only one accepted; callers skip the access and return their failure value for
// any other.
bool checkTarget(int target, const char* what) {
    if (target == 0) return true;
    Log::error("Mesh::%s(): morph target %d doesn't exist\n", what, target);
    return false;
}

}  // namespace

Mesh::Mesh() : data_(std::make_unique<detail::MeshData>()) {}
// Defaulted here, where MeshData is a complete type, because unique_ptr needs that to delete it.
Mesh::~Mesh() = default;

Ptr<Mesh> Mesh::create() {
    return Ptr<Mesh>::adopt(new Mesh);
}

// The result of load() is dropped, so a failed load still returns a mesh and shows only in the
// log. Use create() and then load() when the caller has to know.
Ptr<Mesh> Mesh::create(const char* path) {
    Ptr<Mesh> mesh = create();
    mesh->load(path);
    return mesh;
}

// Replaces the contents but keeps the MeshData object. Name pointers handed out earlier must not
// be used after this.
void Mesh::clear() {
    *data_ = detail::MeshData();
}

int Mesh::load(const char* path) {
    // The old contents go first, so they are lost even when the file can't be read.
    clear();
    std::vector<uint8_t> bytes;
    std::string reason;
    // The parser runs only if the read succeeded, and whichever step fails supplies the reason.
    if (!detail::readFile(path, bytes, reason, MAX_MESH_FILE) ||
        !detail::readMeshFile(bytes.data(), bytes.size(), *data_, reason)) {
        // A null path is logged as an empty string, since passing null for %s is undefined.
        Log::error("Mesh::load(): \"%s\": %s\n", path ? path : "", reason.c_str());
        return 0;
    }
    return 1;
}

int Mesh::save(const char* path) const {
    // The mesh is checked before the file is touched, so a faulty one doesn't overwrite an
    // existing file.
    std::string reason = detail::findMeshFault(*data_);
    if (reason.empty()) {
        const std::vector<uint8_t> bytes = detail::writeMeshFile(*data_);
        detail::writeFile(path, bytes.data(), bytes.size(), reason);
    }
    // Covers both a faulty mesh and a failed write: success is judged by reason staying empty, so
    // writeFile() has to fill it on failure.
    if (!reason.empty()) {
        Log::error("Mesh::save(): \"%s\": %s\n", path ? path : "", reason.c_str());
        return 0;
    }
    return 1;
}

int Mesh::loadAnimation(const char* path) {
    std::vector<uint8_t> bytes;
    std::string reason;
    // Parsed into a local and appended only on success, so unlike load() a failure leaves the mesh
    // as it was.
    detail::MeshAnimation animation;
    if (!detail::readFile(path, bytes, reason, MAX_MESH_FILE) ||
        !detail::readAnimationFile(bytes.data(), bytes.size(), animation, reason)) {
        Log::error("Mesh::loadAnimation(): \"%s\": %s\n", path ? path : "", reason.c_str());
        return -1;
    }
    data_->animations.push_back(std::move(animation));
    // Index of the new animation: 0 for the first one. Failure is -1, because 0 is a valid index.
    return int(data_->animations.size()) - 1;
}

int Mesh::saveAnimation(const char* path, int animation) const {
    const detail::MeshAnimation* found = MeshAccess::animation(*this, animation, "saveAnimation");
    if (!found) return 0;
    const std::vector<uint8_t> bytes = detail::writeAnimationFile(*found);
    std::string reason;
    if (!detail::writeFile(path, bytes.data(), bytes.size(), reason)) {
        Log::error("Mesh::saveAnimation(): %s\n", reason.c_str());
        return 0;
    }
    return 1;
}

int Mesh::getNumSurfaces() const {
    return int(data_->surfaces.size());
}

// Returns the new surface's index, so the third one gets 2. Names may repeat, and a null name is
// stored as empty.
int Mesh::addSurface(const char* name) {
    data_->surfaces.emplace_back();
    data_->surfaces.back().name = name ? name : "";
    return getNumSurfaces() - 1;
}

// The pointer leads into the stored name, so copy the text before renaming the surface or clearing
// the mesh. A bad index gives an empty string, not null.
const char* Mesh::getSurfaceName(int surface) const {
    const MeshSurface* found = MeshAccess::surface(*this, surface, "getSurfaceName");
    return found ? found->name.c_str() : "";
}

int Mesh::setSurfaceName(int surface, const char* name) {
    MeshSurface* found = MeshAccess::surface(*this, surface, "setSurfaceName");
    if (!found) return 0;
    found->name = name ? name : "";
    return 1;
}

// Returns the first match when names repeat. A null name ends the loop before the first comparison
// and gives -1.
int Mesh::findSurface(const char* name) const {
    for (size_t i = 0; name && i < data_->surfaces.size(); ++i)
        if (data_->surfaces[i].name == name) return int(i);
    return -1;
}

int Mesh::addVertex(const Math::vec3& v, int surface, int target) {
    return checkTarget(target, "addVertex")
               ? MeshAccess::add(*this, &MeshSurface::vertices, v, surface, "addVertex")
               : 0;
}
int Mesh::getNumVertex(int surface) const {
    return MeshAccess::count(*this, &MeshSurface::vertices, surface, "getNumVertex");
}
Math::vec3 Mesh::getVertex(int num, int surface, int target) const {
    return checkTarget(target, "getVertex")
               ? MeshAccess::get(*this, &MeshSurface::vertices, num, surface, "getVertex")
               : Math::vec3();
}
// Null covers both a bad target and a failed lookup. The stored bounding boxes are not updated to
// follow the moved vertex.
int Mesh::setVertex(int num, const Math::vec3& v, int surface, int target) {
    Math::vec3* found = checkTarget(target, "setVertex")
                            ? MeshAccess::item(*this, &MeshSurface::vertices, num, surface, "setVertex")
                            : nullptr;
    if (!found) return 0;
    *found = v;
    return 1;
}

// Only the sign is checked here, not the number of vertices, so indices may be added before the
// vertices they refer to.
int Mesh::addCIndex(int index, int surface) {
    if (index < 0) {
        Log::error("Mesh::addCIndex(): negative index %d\n", index);
        return 0;
    }
    return MeshAccess::add(*this, &MeshSurface::indices, index, surface, "addCIndex");
}
int Mesh::getNumCIndices(int surface) const {
    return MeshAccess::count(*this, &MeshSurface::indices, surface, "getNumCIndices");
}
int Mesh::getCIndex(int num, int surface) const {
    return MeshAccess::get(*this, &MeshSurface::indices, num, surface, "getCIndex");
}

int Mesh::addNormal(const Math::vec3& n, int surface, int target) {
    return checkTarget(target, "addNormal")
               ? MeshAccess::add(*this, &MeshSurface::normals, n, surface, "addNormal")
               : 0;
}
int Mesh::getNumNormals(int surface) const {
    return MeshAccess::count(*this, &MeshSurface::normals, surface, "getNumNormals");
}
Math::vec3 Mesh::getNormal(int num, int surface, int target) const {
    return checkTarget(target, "getNormal")
               ? MeshAccess::get(*this, &MeshSurface::normals, num, surface, "getNormal")
               : Math::vec3();
}

int Mesh::addTangent(const Math::vec4& t, int surface, int target) {
    return checkTarget(target, "addTangent")
               ? MeshAccess::add(*this, &MeshSurface::tangents, t, surface, "addTangent")
               : 0;
}
int Mesh::getNumTangents(int surface) const {
    return MeshAccess::count(*this, &MeshSurface::tangents, surface, "getNumTangents");
}
Math::vec4 Mesh::getTangent(int num, int surface, int target) const {
    return checkTarget(target, "getTangent")
               ? MeshAccess::get(*this, &MeshSurface::tangents, num, surface, "getTangent")
               : Math::vec4();
}

// Texture coordinates take no morph target, so unlike vertices, normals and tangents they skip
// checkTarget().
int Mesh::addTexCoord0(const Math::vec2& t, int surface) {
    return MeshAccess::add(*this, &MeshSurface::texCoords0, t, surface, "addTexCoord0");
}
int Mesh::getNumTexCoords0(int surface) const {
    return MeshAccess::count(*this, &MeshSurface::texCoords0, surface, "getNumTexCoords0");
}
Math::vec2 Mesh::getTexCoord0(int num, int surface) const {
    return MeshAccess::get(*this, &MeshSurface::texCoords0, num, surface, "getTexCoord0");
}
int Mesh::addTexCoord1(const Math::vec2& t, int surface) {
    return MeshAccess::add(*this, &MeshSurface::texCoords1, t, surface, "addTexCoord1");
}
int Mesh::getNumTexCoords1(int surface) const {
    return MeshAccess::count(*this, &MeshSurface::texCoords1, surface, "getNumTexCoords1");
}
Math::vec2 Mesh::getTexCoord1(int num, int surface) const {
    return MeshAccess::get(*this, &MeshSurface::texCoords1, num, surface, "getTexCoord1");
}

// Surface -1 means the box of the whole mesh. That box and the surface boxes are stored
// separately, and setting one leaves the others alone.
int Mesh::setBoundBox(const Math::BoundBox& box, int surface) {
    if (surface == -1) {
        data_->bounds = box;
        return 1;
    }
    MeshSurface* found = MeshAccess::surface(*this, surface, "setBoundBox");
    if (!found) return 0;
    found->bounds = box;
    return 1;
}

Math::BoundBox Mesh::getBoundBox(int surface) const {
    if (surface == -1) return data_->bounds;
    const MeshSurface* found = MeshAccess::surface(*this, surface, "getBoundBox");
    return found ? found->bounds : Math::BoundBox();
}

// Add the vertices first, as there can't be more weights than vertices: with 8 vertices, 0 to 8 is
// accepted and 9 fails. Shrinking drops entries from the end.
int Mesh::setNumWeights(int num, int surface) {
    MeshSurface* found = MeshAccess::surface(*this, surface, "setNumWeights");
    if (!found) return 0;
    // The negative test comes first, because -1 cast to size_t would be a huge number.
    if (num < 0 || size_t(num) > found->vertices.size()) {
        Log::error("Mesh::setNumWeights(): %d weights for %d vertices\n", num, int(found->vertices.size()));
        return 0;
    }
    found->weights.resize(size_t(num));
    return 1;
}
int Mesh::getNumWeights(int surface) const {
    return MeshAccess::count(*this, &MeshSurface::weights, surface, "getNumWeights");
}

// The entry must already exist through setNumWeights(). The limit is 4 because the bones and
// weights are four-component vectors; changing the count leaves both of those as they are.
int Mesh::setWeightCount(int num, int count, int surface) {
    detail::MeshWeight* w = MeshAccess::item(*this, &MeshSurface::weights, num, surface, "setWeightCount");
    if (!w) return 0;
    if (count < 0 || count > 4) {
        Log::error("Mesh::setWeightCount(): count %d is not 0-4\n", count);
        return 0;
    }
    w->count = count;
    return 1;
}
int Mesh::getWeightCount(int num, int surface) const {
    return MeshAccess::get(*this, &MeshSurface::weights, num, surface, "getWeightCount").count;
}

// Bone numbers are stored unchecked here, so weights can be set before the bones are added.
int Mesh::setWeightBones(int num, const Math::ivec4& bones, int surface) {
    detail::MeshWeight* w = MeshAccess::item(*this, &MeshSurface::weights, num, surface, "setWeightBones");
    if (!w) return 0;
    w->bones = bones;
    return 1;
}
Math::ivec4 Mesh::getWeightBones(int num, int surface) const {
    return MeshAccess::get(*this, &MeshSurface::weights, num, surface, "getWeightBones").bones;
}

// Stored as given; the four values are not scaled to add up to 1.
int Mesh::setWeightWeights(int num, const Math::vec4& weights, int surface) {
    detail::MeshWeight* w = MeshAccess::item(*this, &MeshSurface::weights, num, surface, "setWeightWeights");
    if (!w) return 0;
    w->weights = weights;
    return 1;
}
Math::vec4 Mesh::getWeightWeights(int num, int surface) const {
    return MeshAccess::get(*this, &MeshSurface::weights, num, surface, "getWeightWeights").weights;
}

// A parent must already exist, or be -1 for a root, so bones added here come after their parents.
// With 2 bones, parents -1, 0 and 1 are accepted, 2 is refused, and the new bone gets index 2. Its
// transform starts as the identity.
int Mesh::addBone(const char* name, int parent) {
    if (parent < -1 || parent >= getNumBones()) {
        Log::error("Mesh::addBone(): bad parent bone %d\n", parent);
        return -1;
    }
    data_->bones.push_back({name ? name : "", parent, Math::mat4()});
    return getNumBones() - 1;
}
int Mesh::getNumBones() const {
    return int(data_->bones.size());
}
const char* Mesh::getBoneName(int bone) const {
    const detail::MeshBone* found = MeshAccess::bone(*this, bone, "getBoneName");
    return found ? found->name.c_str() : "";
}
// Returns -1 for a root bone and for a bad index alike.
int Mesh::getBoneParent(int bone) const {
    const detail::MeshBone* found = MeshAccess::bone(*this, bone, "getBoneParent");
    return found ? found->parent : -1;
}
int Mesh::findBone(const char* name) const {
    for (size_t i = 0; name && i < data_->bones.size(); ++i)
        if (data_->bones[i].name == name) return int(i);
    return -1;
}
int Mesh::setBoneTransform(int bone, const Math::mat4& transform) {
    detail::MeshBone* found = MeshAccess::bone(*this, bone, "setBoneTransform");
    if (!found) return 0;
    found->transform = transform;
    return 1;
}
Math::mat4 Mesh::getBoneTransform(int bone) const {
    const detail::MeshBone* found = MeshAccess::bone(*this, bone, "getBoneTransform");
    return found ? found->transform : Math::mat4();
}

// After this, call setAnimationBones(), setNumAnimationFrames() and setAnimationFrame() in that
// order, as each depends on the one before.
int Mesh::addAnimation(const char* name) {
    data_->animations.emplace_back();
    data_->animations.back().name = name ? name : "";
    return getNumAnimations() - 1;
}
int Mesh::getNumAnimations() const {
    return int(data_->animations.size());
}
const char* Mesh::getAnimationName(int animation) const {
    const detail::MeshAnimation* found = MeshAccess::animation(*this, animation, "getAnimationName");
    return found ? found->name.c_str() : "";
}
int Mesh::findAnimation(const char* name) const {
    for (size_t i = 0; name && i < data_->animations.size(); ++i)
        if (data_->animations[i].name == name) return int(i);
    return -1;
}

int Mesh::setAnimationBones(int animation, const Vector<short>& bones) {
    detail::MeshAnimation* found = MeshAccess::animation(*this, animation, "setAnimationBones");
    if (!found) return 0;
    found->bones = bones;
    // Keeps one matrix per bone in each frame. Matrices stay at their positions and are not
    // matched to the new bone list: going from 3 bones to 5 appends two identity matrices to a
    // frame.
    for (auto& frame : found->frames) frame.resize(bones.size());
    return 1;
}
// On failure the caller's vector is left untouched.
int Mesh::getAnimationBones(int animation, Vector<short>& bones) const {
    const detail::MeshAnimation* found = MeshAccess::animation(*this, animation, "getAnimationBones");
    if (!found) return 0;
    bones = found->bones;
    return 1;
}

int Mesh::setNumAnimationFrames(int animation, int num) {
    detail::MeshAnimation* found = MeshAccess::animation(*this, animation, "setNumAnimationFrames");
    if (!found) return 0;
    // Zero frames is allowed without bones, which lets a caller empty the animation.
    if (num > 0 && found->bones.empty()) {
        Log::error("Mesh::setNumAnimationFrames(): the animation has no bones\n");
        return 0;
    }
    // Limits the total number of matrices, not just frames: 100 frames of 50 bones count as 5000.
    // The frame count is tested alone first, to bound it before the multiplication.
    if (num < 0 || size_t(num) > detail::MAX_ANIMATION_MATRICES ||
        size_t(num) * found->bones.size() > detail::MAX_ANIMATION_MATRICES) {
        Log::error("Mesh::setNumAnimationFrames(): %d frames out of range\n", num);
        return 0;
    }
    // Existing frames are kept up to the new count, and added ones start with an identity matrix
    // per bone.
    found->frames.resize(size_t(num), std::vector<Math::mat4>(found->bones.size()));
    return 1;
}
int Mesh::getNumAnimationFrames(int animation) const {
    const detail::MeshAnimation* found = MeshAccess::animation(*this, animation, "getNumAnimationFrames");
    return found ? int(found->frames.size()) : 0;
}

int Mesh::setAnimationFrame(int animation, int frame, const Vector<Math::mat4>& transforms) {
    detail::MeshAnimation* found = MeshAccess::animation(*this, animation, "setAnimationFrame");
    if (!found) return 0;
    // Takes exactly one transform per bone, in the order of the animation's bone list; a shorter
    // or longer list is refused whole.
    if (!inRange(found->frames, frame) || transforms.size() != found->bones.size()) {
        Log::error("Mesh::setAnimationFrame(): frame %d or its %d transforms out of range\n", frame,
                   int(transforms.size()));
        return 0;
    }
    found->frames[size_t(frame)] = transforms;
    return 1;
}
// Copies the frame out, so changes to the result don't reach the mesh until setAnimationFrame() is
// called.
int Mesh::getAnimationFrame(int animation, int frame, Vector<Math::mat4>& transforms) const {
    const detail::MeshAnimation* found = MeshAccess::animation(*this, animation, "getAnimationFrame");
    if (!found) return 0;
    if (!inRange(found->frames, frame)) {
        Log::error("Mesh::getAnimationFrame(): bad frame %d\n", frame);
        return 0;
    }
    transforms = found->frames[size_t(frame)];
    return 1;
}

}  // namespace Unigine

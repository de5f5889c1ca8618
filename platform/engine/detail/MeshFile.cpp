/*
 * Turns meshes and single animations into byte buffers and back. Writing appends each field to a
 * Writer in a fixed order, and reading takes the fields from a ByteReader in that same order, so a
 * change to one side needs the same change to the other and a new VERSION. A read checks the magic
 * and version, then sizes, then the meaning of the numbers, and works on a local object that is
 * moved to the caller only when everything has passed.
 */
#include <cstring>

#include "platform/engine/detail/ByteReader.h"
#include "platform/engine/detail/MeshData.h"

// ".mesh": "ZKMESH01", u32 version, u32 surfaces, 6 f32 bounds; per surface its
// name (u32 length + UTF-8), counted arrays of positions (3 f32), normals (3 f32),
// tangents (4 f32), texture coordinates 0 and 1 (2 f32), indices (u32) and weights
// (u8 count, 4 i32 bones, 4 f32), then 6 f32 bounds; u32 bones of (name, i32
// parent, 16 f32); u32 animations. ".anim": "ZKANIM01", u32 version, one animation.
// An animation is (name, u32 n, n i16 bones, u32 frames, frames x n x 16 f32).
// Matrices are stored column by column; all values little-endian.

namespace Unigine {
namespace detail {
namespace {

constexpr char MESH_MAGIC[8] = {'Z', 'K', 'M', 'E', 'S', 'H', '0', '1'};
constexpr char ANIMATION_MAGIC[8] = {'Z', 'K', 'A', 'N', 'I', 'M', '0', '1'};
constexpr uint32_t VERSION = 1;
// One weight takes 33 bytes in the file. MeshWeight holds its count as an int, so its memory
// layout differs and weights go field by field, not through array() or readArray().
constexpr size_t WEIGHT_BYTES = 1 + 16 + 16;
constexpr size_t MATRIX_BYTES = 64;

class Writer {
public:
    // Copies memory as it stands, so values come out in the byte order of the machine, and T in
    // the templates below must be a plain type without pointers or padding.
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    template <class T>
    void value(const T& v) {
        bytes(&v, sizeof v);
    }
    void text(const std::string& s) {
        value(uint32_t(s.size()));
        bytes(s.data(), s.size());
    }
    template <class T>
    void array(const std::vector<T>& items) {
        value(uint32_t(items.size()));
        if (!items.empty()) bytes(items.data(), items.size() * sizeof(T));
    }
    void box(const Math::BoundBox& b) {
        value(b.minimum);
        value(b.maximum);
    }
    std::vector<uint8_t> out;
};

// Vectors and matrices are copied as whole blocks, so padding in any of these types would change
// the file layout; the build stops here instead.
static_assert(sizeof(Math::vec3) == 12 && sizeof(Math::vec4) == 16 && sizeof(Math::vec2) == 8);
static_assert(sizeof(Math::mat4) == MATRIX_BYTES);

template <class T>
bool readArray(ByteReader& in, std::vector<T>& items) {
    uint32_t n = 0;
    // The count is checked against the element size before resize(), so a refused count allocates
    // nothing.
    if (!in.count(n, sizeof(T))) return false;
    items.resize(n);
    return in.bytes(items.data(), size_t(n) * sizeof(T));
}

bool readBox(ByteReader& in, Math::BoundBox& b) {
    b.minimum = in.value<Math::vec3>();
    b.maximum = in.value<Math::vec3>();
    return in.ok();
}

void writeAnimation(Writer& out, const MeshAnimation& a) {
    out.text(a.name);
    out.array(a.bones);
    out.value(uint32_t(a.frames.size()));
    for (const auto& frame : a.frames) out.bytes(frame.data(), frame.size() * MATRIX_BYTES);
}

bool readAnimation(ByteReader& in, MeshAnimation& a, std::string& reason) {
    uint32_t frames = 0;
    if (!in.text(a.name) || !readArray(in, a.bones) || !in.count(frames, 0)) {
        reason = "truncated animation";
        return false;
    }
    // The checks below run before any frame is allocated, and their order matters: the division
    // needs perFrame above 0, and the size limit comes before assign().
    const size_t perFrame = a.bones.size();
    // Frames of no bones take no bytes, so nothing would bound their count.
    if (perFrame == 0 && frames > 0) {
        reason = "animation frames without bones";
        return false;
    }
    // Dividing avoids a product that a huge frame count could overflow. With 2 bones a frame takes
    // 128 bytes, so 300 remaining bytes allow at most 2 frames, and a count of 3 is refused.
    if (perFrame && frames > in.remaining() / (perFrame * MATRIX_BYTES)) {
        reason = "truncated animation frames";
        return false;
    }
    // Testing frames alone first keeps the product small enough to compute. With 2 bones the limit
    // is 2097152 frames.
    if (frames > MAX_ANIMATION_MATRICES || size_t(frames) * perFrame > MAX_ANIMATION_MATRICES) {
        reason = "animation too large";
        return false;
    }
    a.frames.assign(frames, std::vector<Math::mat4>(perFrame));
    // The result needs no check, as the division above has shown that all frames fit in the
    // remaining bytes.
    for (auto& frame : a.frames) in.bytes(frame.data(), perFrame * MATRIX_BYTES);
    return true;
}

bool readSurface(ByteReader& in, MeshSurface& s) {
    if (!in.text(s.name) || !readArray(in, s.vertices) || !readArray(in, s.normals) ||
        !readArray(in, s.tangents) || !readArray(in, s.texCoords0) || !readArray(in, s.texCoords1) ||
        !readArray(in, s.indices))
        return false;
    uint32_t n = 0;
    if (!in.count(n, WEIGHT_BYTES)) return false;
    s.weights.resize(n);
    // Single reads are not checked here; the in.ok() at the end of readBox() decides for the whole
    // tail of the surface.
    for (MeshWeight& w : s.weights) {
        w.count = in.value<uint8_t>();
        w.bones = in.value<Math::ivec4>();
        w.weights = in.value<Math::vec4>();
    }
    return readBox(in, s.bounds);
}

// Taking the magic as a reference to char[8] fixes its length at compile time; there is no
// terminating zero, hence memcmp(). Input shorter than 8 bytes is also reported as bad magic.
bool checkMagic(ByteReader& in, const char (&magic)[8], std::string& reason) {
    char seen[8] = {};
    if (!in.bytes(seen, sizeof seen) || std::memcmp(seen, magic, sizeof seen) != 0) {
        reason = "bad magic";
        return false;
    }
    const uint32_t version = in.value<uint32_t>();
    // Tested before the version is compared, so that a cut-off header isn't reported as an unknown
    // version.
    if (!in.ok()) {
        reason = "truncated header";
        return false;
    }
    if (version != VERSION) {
        reason = "unknown version " + std::to_string(version);
        return false;
    }
    return true;
}

// With checkBones false the bones argument is ignored and just negative numbers are refused, which
// suits an animation read without its skeleton. The frame checks matter for animations built in
// memory, whose frames may differ in length.
std::string findAnimationFault(const MeshAnimation& a, size_t bones, bool checkBones) {
    for (short b : a.bones)
        if (b < 0 || (checkBones && size_t(b) >= bones))
            return "animation bone " + std::to_string(b) + " out of range";
    if (a.bones.empty() && !a.frames.empty()) return "animation frames without bones";
    for (const auto& frame : a.frames)
        if (frame.size() != a.bones.size()) return "animation frame of the wrong size";
    return "";
}

}  // namespace

std::string findMeshFault(const MeshData& mesh) {
    const size_t bones = mesh.bones.size();
    for (const MeshSurface& s : mesh.surfaces) {
        for (int index : s.indices)
            if (index < 0 || size_t(index) >= s.vertices.size())
                return "index " + std::to_string(index) + " out of range in surface \"" + s.name + "\"";
        for (const MeshWeight& w : s.weights) {
            if (w.count < 0 || w.count > 4) return "weight count out of range in surface \"" + s.name + "\"";
            // Only the slots in use are checked: with count 2, bones[0] and bones[1] must name
            // bones, while the other two may hold anything.
            for (int k = 0; k < w.count; ++k)
                if (w.bones[k] < 0 || size_t(w.bones[k]) >= bones)
                    return "weight bone out of range in surface \"" + s.name + "\"";
        }
    }
    // A parent of -1 means none. A parent may stand later in the list than its child, so code
    // walking the bones can't rely on parents coming first.
    for (size_t i = 0; i < bones; ++i)
        if (mesh.bones[i].parent < -1 || mesh.bones[i].parent >= int(bones) || mesh.bones[i].parent == int(i))
            return "bone parent out of range";
    for (const MeshAnimation& a : mesh.animations) {
        const std::string fault = findAnimationFault(a, bones, true);
        if (!fault.empty()) return fault;
    }
    return "";
}

// Writes without checking, so findMeshFault() should have returned "" beforehand; a weight count
// of 256, for example, would be narrowed to 0 in its single byte.
std::vector<uint8_t> writeMeshFile(const MeshData& mesh) {
    Writer out;
    out.bytes(MESH_MAGIC, sizeof MESH_MAGIC);
    out.value(VERSION);
    out.value(uint32_t(mesh.surfaces.size()));
    out.box(mesh.bounds);
    for (const MeshSurface& s : mesh.surfaces) {
        out.text(s.name);
        out.array(s.vertices);
        out.array(s.normals);
        out.array(s.tangents);
        out.array(s.texCoords0);
        out.array(s.texCoords1);
        out.array(s.indices);
        out.value(uint32_t(s.weights.size()));
        for (const MeshWeight& w : s.weights) {
            out.value(uint8_t(w.count));
            out.value(w.bones);
            out.value(w.weights);
        }
        out.box(s.bounds);
    }
    out.value(uint32_t(mesh.bones.size()));
    for (const MeshBone& b : mesh.bones) {
        out.text(b.name);
        out.value(int32_t(b.parent));
        out.value(b.transform);
    }
    out.value(uint32_t(mesh.animations.size()));
    for (const MeshAnimation& a : mesh.animations) writeAnimation(out, a);
    return out.out;
}

bool readMeshFile(const uint8_t* data, size_t size, MeshData& mesh, std::string& reason) {
    // Cleared first, so after a failed read the caller holds an empty mesh, neither the old one
    // nor a half-read one.
    mesh = MeshData();
    ByteReader in(data, size);
    if (!checkMagic(in, MESH_MAGIC, reason)) return false;
    MeshData read;
    uint32_t surfaces = 0, bones = 0, animations = 0;
    // The smallest surface: a name length, seven counts and a box.
    if (!in.count(surfaces, 4 + 7 * 4 + 24) || !readBox(in, read.bounds)) {
        reason = "truncated header";
        return false;
    }
    read.surfaces.resize(surfaces);
    for (MeshSurface& s : read.surfaces) {
        if (!readSurface(in, s)) {
            reason = "truncated surface";
            return false;
        }
    }
    // The smallest bone is 72 bytes: an empty name's length, the parent and the matrix.
    if (!in.count(bones, 4 + 4 + MATRIX_BYTES)) {
        reason = "truncated bones";
        return false;
    }
    read.bones.resize(bones);
    for (MeshBone& b : read.bones) {
        in.text(b.name);
        b.parent = in.value<int32_t>();
        b.transform = in.value<Math::mat4>();
    }
    // One in.ok() covers all the reads in the bone loop. The smallest animation is 12 bytes: name
    // length, bone count and frame count.
    if (!in.ok() || !in.count(animations, 4 + 4 + 4)) {
        reason = "truncated bones";
        return false;
    }
    read.animations.resize(animations);
    for (MeshAnimation& a : read.animations)
        if (!readAnimation(in, a, reason)) return false;
    if (in.remaining() != 0) {
        reason = "trailing bytes after the mesh";
        return false;
    }
    // Runs last because weights and animations refer to bones, which are stored after the
    // surfaces. On success it also leaves reason empty.
    reason = findMeshFault(read);
    if (!reason.empty()) return false;
    mesh = std::move(read);
    return true;
}

std::vector<uint8_t> writeAnimationFile(const MeshAnimation& animation) {
    Writer out;
    out.bytes(ANIMATION_MAGIC, sizeof ANIMATION_MAGIC);
    out.value(VERSION);
    writeAnimation(out, animation);
    return out.out;
}

bool readAnimationFile(const uint8_t* data, size_t size, MeshAnimation& animation, std::string& reason) {
    animation = MeshAnimation();
    ByteReader in(data, size);
    MeshAnimation read;
    if (!checkMagic(in, ANIMATION_MAGIC, reason) || !readAnimation(in, read, reason)) return false;
    if (in.remaining() != 0) {
        reason = "trailing bytes after the animation";
        return false;
    }
    // No skeleton is at hand, so bone numbers get no upper limit here; whoever joins the animation
    // to a mesh must compare them with its bones.
    reason = findAnimationFault(read, 0, false);
    if (!reason.empty()) return false;
    animation = std::move(read);
    return true;
}

}  // namespace detail
}  // namespace Unigine

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Base.h"
#include "platform/engine/MathLib.h"

namespace Unigine {

namespace detail {
struct MeshData;
struct MeshAccess;
}  // namespace detail

// Editable mesh: surfaces of vertices, coordinate indices (three per triangle),
// normals, tangents, two texture-coordinate sets and bone weights, plus a
// skeleton and its animations. Only morph target 0 exists. Bad surface or item
// numbers are logged and give zero values; such writes change nothing.
class Mesh : public detail::SelfHandle {
public:
    static Ptr<Mesh> create();
    // Empty when the file can't be read.
    static Ptr<Mesh> create(const char* path);
    ~Mesh();

    // ".mesh" files. A refused file is logged and leaves the mesh empty.
    int load(const char* path);
    // Makes the folders; refuses (logged) a mesh whose indices reach past its vertices.
    int save(const char* path) const;
    // ".anim" files holding one animation; load adds it and returns its number (-1).
    int loadAnimation(const char* path);
    int saveAnimation(const char* path, int animation) const;
    void clear();

    int getNumSurfaces() const;
    int addSurface(const char* name);
    const char* getSurfaceName(int surface) const;
    int setSurfaceName(int surface, const char* name);
    int findSurface(const char* name) const;

    int addVertex(const Math::vec3& v, int surface, int target = 0);
    int getNumVertex(int surface) const;
    Math::vec3 getVertex(int num, int surface, int target = 0) const;
    int setVertex(int num, const Math::vec3& v, int surface, int target = 0);
    int addCIndex(int index, int surface);
    int getNumCIndices(int surface) const;
    int getCIndex(int num, int surface) const;
    int addNormal(const Math::vec3& n, int surface, int target = 0);
    int getNumNormals(int surface) const;
    Math::vec3 getNormal(int num, int surface, int target = 0) const;
    int addTangent(const Math::vec4& t, int surface, int target = 0);
    int getNumTangents(int surface) const;
    Math::vec4 getTangent(int num, int surface, int target = 0) const;
    int addTexCoord0(const Math::vec2& t, int surface);
    int getNumTexCoords0(int surface) const;
    Math::vec2 getTexCoord0(int num, int surface) const;
    int addTexCoord1(const Math::vec2& t, int surface);
    int getNumTexCoords1(int surface) const;
    Math::vec2 getTexCoord1(int num, int surface) const;

    // Smooth normals per indexed vertex from the faces around it (surface -1 = all).
    int createNormals(int surface = -1, float angle = 1.5707964f, int target = -1);
    // Tangents from texture coordinates 0; w is the handedness.
    int createTangents(int surface = -1, int target = -1);
    int createBounds(int surface = -1);
    // Surface -1 = the whole mesh.
    int setBoundBox(const Math::BoundBox& box, int surface = -1);
    Math::BoundBox getBoundBox(int surface = -1) const;

    int setNumWeights(int num, int surface);
    int getNumWeights(int surface) const;
    int setWeightCount(int num, int count, int surface);
    int getWeightCount(int num, int surface) const;
    int setWeightBones(int num, const Math::ivec4& bones, int surface);
    Math::ivec4 getWeightBones(int num, int surface) const;
    int setWeightWeights(int num, const Math::vec4& weights, int surface);
    Math::vec4 getWeightWeights(int num, int surface) const;

    // A closed cylinder along +z from 0 to height; returns the surface number.
    int addCylinderSurface(const char* name, float radius, float height, int stacks, int slices);
    // Positions by m, normals by its inverse transpose, tangents by its rotation part.
    int transformSurface(const Math::mat4& m, int surface, int target = -1);

    int addBone(const char* name, int parent = -1);
    int getNumBones() const;
    const char* getBoneName(int bone) const;
    int getBoneParent(int bone) const;
    int findBone(const char* name) const;
    int setBoneTransform(int bone, const Math::mat4& transform);
    Math::mat4 getBoneTransform(int bone) const;

    int addAnimation(const char* name = "");
    int getNumAnimations() const;
    const char* getAnimationName(int animation) const;
    int findAnimation(const char* name) const;
    int setAnimationBones(int animation, const Vector<short>& bones);
    int getAnimationBones(int animation, Vector<short>& bones) const;
    int setNumAnimationFrames(int animation, int num);
    int getNumAnimationFrames(int animation) const;
    // One transform per animation bone.
    int setAnimationFrame(int animation, int frame, const Vector<Math::mat4>& transforms);
    int getAnimationFrame(int animation, int frame, Vector<Math::mat4>& transforms) const;

    // Nearest hit of segment p0-p1 with the surface's triangles: point, face
    // normal and where the triangle's first index sits; 1 on a hit.
    int getIntersection(const Math::vec3& p0, const Math::vec3& p1, Math::vec3* point, Math::vec3* normal,
                        int* index, int surface, int target = 0) const;

private:
    friend struct detail::MeshAccess;
    Mesh();
    detail::MeshData& data() { return *data_; }
    std::unique_ptr<detail::MeshData> data_;
};

}  // namespace Unigine

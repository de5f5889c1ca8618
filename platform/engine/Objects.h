#pragma once

#include <string>
#include <vector>

#include "platform/engine/Gui.h"
#include "platform/engine/Materials.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Node.h"
#include "platform/engine/detail/DrawGeometry.h"
#include "platform/engine/detail/ObjectSurface.h"
#include "platform/engine/detail/QuadGeometry.h"
#include "platform/engine/detail/TriangleTree.h"

namespace Unigine {

// The nearest hit of a segment with an object: point and normal (in the space
// the query was made in), surface, cluster instance (-1) and where the hit
// triangle's first index sits.
class ObjectIntersection : public detail::SelfHandle {
public:
    static Ptr<ObjectIntersection> create() { return Ptr<ObjectIntersection>::adopt(new ObjectIntersection); }
    virtual ~ObjectIntersection() = default;

    Math::dvec3 getPoint() const { return point_; }
    Math::vec3 getNormal() const { return normal_; }
    int getSurface() const { return surface_; }
    int getInstance() const { return instance_; }
    int getIndex() const { return index_; }
    void set(const Math::dvec3& point, const Math::vec3& normal, int surface, int instance, int index) {
        point_ = point;
        normal_ = normal;
        surface_ = surface;
        instance_ = instance;
        index_ = index;
    }

protected:
    ObjectIntersection() = default;

private:
    Math::dvec3 point_;
    Math::vec3 normal_;
    int surface_ = -1;
    int instance_ = -1;
    int index_ = -1;
};

class WorldIntersection : public ObjectIntersection {
public:
    static Ptr<WorldIntersection> create() { return Ptr<WorldIntersection>::adopt(new WorldIntersection); }

private:
    WorldIntersection() = default;
};

// A node with surfaces. Each surface has its switches, distances and masks, a
// material (mesh_base unless set) and a property. Bad surface numbers are logged.
class Object : public Node {
public:
    ~Object() override;
    static Ptr<Object> cast(const Ptr<Node>& node) { return node.dynamicAs<Object>(); }

    int getNumSurfaces() const { return int(surfaces_.size()); }
    const char* getSurfaceName(int surface) const;
    int findSurface(const char* name) const;
    Math::BoundBox getBoundBox() const override;
    virtual Math::BoundBox getBoundBox(int surface) const;

    using Node::isEnabled;
    using Node::setEnabled;
    void setEnabled(int enabled, int surface);
    int isEnabled(int surface) const;
    void setCollision(int enabled, int surface);
    int getCollision(int surface) const;
    void setIntersection(int enabled, int surface);
    int getIntersection(int surface) const;
    void setCastShadow(int enabled, int surface);
    int getCastShadow(int surface) const;
    void setCastWorldShadow(int enabled, int surface);
    int getCastWorldShadow(int surface) const;
    void setMinVisibleDistance(float distance, int surface);
    float getMinVisibleDistance(int surface) const;
    void setMaxVisibleDistance(float distance, int surface);
    float getMaxVisibleDistance(int surface) const;
    void setMinFadeDistance(float distance, int surface);
    float getMinFadeDistance(int surface) const;
    void setMaxFadeDistance(float distance, int surface);
    float getMaxFadeDistance(int surface) const;
    void setViewportMask(int mask, int surface);
    int getViewportMask(int surface) const;
    void setShadowMask(int mask, int surface);
    int getShadowMask(int surface) const;
    void setLightMask(int mask, int surface);
    int getLightMask(int surface) const;
    void setIntersectionMask(int mask, int surface);
    int getIntersectionMask(int surface) const;
    void setCollisionMask(int mask, int surface);
    int getCollisionMask(int surface) const;

    // pattern "*" = every surface, else a surface name. A material name is
    // tried as a name, then as GUID text.
    int setMaterial(const char* material, const char* pattern);
    int setMaterial(const char* material, int surface);
    int setMaterial(const Ptr<Material>& material, const char* pattern);
    int setMaterial(const Ptr<Material>& material, int surface);
    Ptr<Material> getMaterial(int surface) const;
    const char* getMaterialName(int surface) const;
    using Node::setProperty;
    int setProperty(const char* property, const char* pattern);
    int setProperty(const char* property, int surface);
    const char* getPropertyName(int surface) const;

    // Per-surface values kept over the shared material; the material must
    // declare the state or the float4 parameter. Getters fall back to the material.
    int setMaterialState(const char* name, int state, int surface);
    int getMaterialState(const char* name, int surface) const;
    int setMaterialParameterFloat4(const char* name, const Math::vec4& value, int surface);
    Math::vec4 getMaterialParameterFloat4(const char* name, int surface) const;

    // Nearest hit of the local segment p0-p1 with the surface (its Intersection
    // switch on); 1 on a hit.
    int getIntersection(const Math::vec3& p0, const Math::vec3& p1, Math::vec3* point, Math::vec3* normal,
                        Math::vec4* texcoord, int* index, int surface) const;
    // Nearest hit over the surfaces (surface -1) or one, where mask & IntersectionMask
    // is not 0; local space.
    int getIntersection(const Math::vec3& p0, const Math::vec3& p1, int mask,
                        const Ptr<ObjectIntersection>& intersection, int surface = -1) const;
    // The same over enabled Collision surfaces whose CollisionMask shares a bit with mask.
    int getCollisionIntersection(const Math::vec3& p0, const Math::vec3& p1, int mask,
                                 const Ptr<ObjectIntersection>& intersection) const;

    int saveXml(const Ptr<Xml>& xml) const override;
    // What the renderer draws for this object (nothing by default).
    virtual detail::DrawGeometry getDrawGeometry() const { return {}; }

protected:
    explicit Object(int type);
    bool loadKind(const Xml& xml) override;
    // The material new surfaces of the kind get.
    virtual const char* getDefaultMaterialName() const { return "mesh_base"; }
    // Replaces the surfaces by these names, with default settings.
    void resetSurfaces(const std::vector<std::string>& names);
    void copyObjectState(Object& to) const;
    // The kind's triangles of one surface, local; 1 on a hit. Kinds drawing
    // instances report the hit one (else -1 stays).
    virtual int intersectSurface(int surface, const Math::vec3& p0, const Math::vec3& p1, Math::vec3* point,
                                 Math::vec3* normal, int* index, int* instance) const;

private:
    friend class World;
    detail::ObjectSurface* surfaceAt(int surface, const char* what) const;
    // The nearest hit over surfaces first..last that takes accepts, local.
    template <class Takes>
    int nearestHit(const Math::vec3& p0, const Math::vec3& p1, int first, int last, Takes takes,
                   detail::SurfaceHit& hit) const;
    // getIntersection and getCollisionIntersection over every surface into a
    // plain record, for the world's queries.
    int intersectionHit(const Math::vec3& p0, const Math::vec3& p1, int mask, detail::SurfaceHit& hit) const;
    int collisionHit(const Math::vec3& p0, const Math::vec3& p1, int mask, detail::SurfaceHit& hit) const;
    template <class Apply>
    int forPattern(const char* pattern, const char* what, Apply apply);

    std::vector<detail::ObjectSurface> surfaces_;
};

// An object drawing its own copy of a mesh, one surface per mesh surface;
// the kinds below differ in how they are drawn and written.
class ObjectMesh : public Object {
public:
    // Copies the mesh into mesh.
    int getMesh(const Ptr<Mesh>& mesh) const;
    void setMeshName(const char* path) { meshName_ = path ? path : ""; }
    const char* getMeshName() const { return meshName_.c_str(); }

    Math::BoundBox getBoundBox(int surface) const override;
    using Object::getBoundBox;
    // Writes "mesh_name" after the object's elements.
    int saveXml(const Ptr<Xml>& xml) const override;
    detail::DrawGeometry getDrawGeometry() const override;

protected:
    explicit ObjectMesh(int type);
    // Reads "mesh_name" (loading that file) and the surfaces.
    bool loadKind(const Xml& xml) override;
    int intersectSurface(int surface, const Math::vec3& p0, const Math::vec3& p1, Math::vec3* point,
                         Math::vec3* normal, int* index, int* instance) const override;
    // Copies the mesh; surfaces are remade with default settings.
    int assignMesh(const Ptr<Mesh>& mesh, const char* what);
    // Reads the file as the mesh; an unreadable one is logged and gives no surfaces.
    void loadMesh(const char* path);
    const Mesh& mesh() const { return *mesh_; }
    // Mesh, mesh name and object state into a fresh object of the kind.
    void copyMeshObject(ObjectMesh& to) const;

private:
    // One tree per surface of the mesh as it stands, made at the first
    // intersection after the mesh changed.
    const std::vector<detail::TriangleTree>& triangleTrees() const;

    Ptr<Mesh> mesh_;
    std::string meshName_;
    uint64_t revision_ = 0;
    mutable std::vector<detail::TriangleTree> triangleTrees_;
    mutable uint64_t treesRevision_ = ~uint64_t(0);
};

class ObjectMeshStatic : public ObjectMesh {
public:
    static Ptr<ObjectMeshStatic> create(const Ptr<Mesh>& mesh);
    // "" gives no surfaces; an unreadable file is logged and gives none.
    static Ptr<ObjectMeshStatic> create(const char* path, int unique = 0);
    static Ptr<ObjectMeshStatic> cast(const Ptr<Node>& node) { return node.dynamicAs<ObjectMeshStatic>(); }

    // Copies the mesh; surfaces are remade with default settings.
    int setMesh(const Ptr<Mesh>& mesh, int /*unique*/ = 1) { return assignMesh(mesh, "ObjectMeshStatic::setMesh"); }

protected:
    ObjectMeshStatic() : ObjectMesh(OBJECT_MESH_STATIC) {}
    Ptr<Node> copyKind() const override;
};

// A GUI on a quad of physical size (world units) centred on the node in its
// x-y plane, facing +z, or facing the game player when billboard. Its GUI has
// the screen size in pixels; its mouse is where the game player's ray through
// the app's mouse meets the quad within the control distance (-1, -1 elsewhere),
// and it sees the app's buttons only then.
class ObjectGui : public Object {
public:
    static Ptr<ObjectGui> create(float width, float height);
    static Ptr<ObjectGui> cast(const Ptr<Node>& node) { return node.dynamicAs<ObjectGui>(); }
    // Its GUI goes with it (its widgets' handles to it empty).
    ~ObjectGui() override;

    Ptr<Gui> getGui() const { return gui_; }
    void setPhysicalSize(float width, float height);
    float getPhysicalWidth() const { return width_; }
    float getPhysicalHeight() const { return height_; }
    void setScreenSize(int width, int height);
    int getScreenWidth() const;
    int getScreenHeight() const;
    void setControlDistance(float distance) { controlDistance_ = distance; }
    float getControlDistance() const { return controlDistance_; }
    void setMouseShow(int show) { mouseShow_ = show != 0; }
    int getMouseShow() const { return mouseShow_ ? 1 : 0; }
    void setDepthTest(int test) { depthTest_ = test != 0; }
    int getDepthTest() const { return depthTest_ ? 1 : 0; }
    void setBillboard(int billboard) { billboard_ = billboard != 0; }
    int getBillboard() const { return billboard_ ? 1 : 0; }
    void setBackground(int background) { background_ = background != 0; }
    int getBackground() const { return background_ ? 1 : 0; }

    Math::BoundBox getBoundBox(int surface) const override;
    using Object::getBoundBox;
    int saveXml(const Ptr<Xml>& xml) const override;
    // The quad, drawn blended with the GUI's texture.
    detail::DrawGeometry getDrawGeometry() const override;
    // Gives every object GUI its mouse and buttons of the frame.
    static void updateGuis();

protected:
    ObjectGui(float width, float height);
    bool loadKind(const Xml& xml) override;
    Ptr<Node> copyKind() const override;
    int intersectSurface(int surface, const Math::vec3& p0, const Math::vec3& p1, Math::vec3* point,
                         Math::vec3* normal, int* index, int* instance) const override;

private:
    // Half axes of the quad in local space.
    void quadAxes(Math::vec3& right, Math::vec3& up) const;
    void updateGui();

    Ptr<Gui> gui_;
    float width_, height_;
    float controlDistance_ = 1.0f;
    bool mouseShow_ = true;
    bool depthTest_ = true;
    bool billboard_ = false;
    bool background_ = true;
    mutable detail::QuadGeometry quad_;
};

}  // namespace Unigine

#include "platform/engine/detail/Decal.h"
#include "platform/engine/detail/LightWorld.h"
#include "platform/engine/detail/ObjectDynamic.h"
#include "platform/engine/detail/ObjectMeshCluster.h"
#include "platform/engine/detail/ObjectMeshDynamic.h"
#include "platform/engine/detail/ObjectMeshSkinned.h"
#include "platform/engine/detail/ObjectParticles.h"
#include "platform/engine/detail/ObjectSky.h"
#include "platform/engine/detail/ObjectTerrain.h"
#include "platform/engine/detail/ObjectText.h"
#include "platform/engine/detail/ObjectWaterMesh.h"
#include "platform/engine/detail/Primitives.h"

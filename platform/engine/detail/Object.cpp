/*
 * Keeps the per-surface state of an object and answers ray queries against its surfaces. Access by
 * number goes through surfaceAt, which checks and logs, while access by name or "*" goes through
 * forPattern. Changes to a surface's look reach detail::lookChanged(), mostly only when the value
 * differs from the one held. Ray queries filter surfaces by flags and mask, test the rest with
 * intersectSurface and keep the nearest hit. States and parameters set on a surface take
 * precedence over those of its material.
 */
#include "platform/engine/Objects.h"

#include <limits>

#include "platform/engine/detail/MaterialLookup.h"
#include "platform/engine/detail/ObjectSurface.h"
#include "platform/engine/detail/WorldIndex.h"

namespace Unigine {

namespace {

// Takes the result of surfaceAt directly: a null surface has been logged already and is ignored.
// Storing the value already held does not call lookChanged(). The field and the value must have
// exactly the same type, or T cannot be deduced.
template <class T>
void store(detail::ObjectSurface* surface, T detail::ObjectSurface::*field, T value) {
    if (!surface || surface->*field == value) return;
    surface->*field = value;
    detail::lookChanged();
}

// A bad surface number reads as zero of the field's type, which a caller cannot tell from a stored
// zero.
template <class T>
T load(const detail::ObjectSurface* surface, T detail::ObjectSurface::*field) {
    return surface ? surface->*field : T();
}

}  // namespace

Object::Object(int type) : Node(type) {}

Object::~Object() = default;

// The one range check behind the accessors; what is the method named in the log. The const_cast
// lets const getters and setters share it, so const callers must not write through the result. The
// pointer goes stale once resetSurfaces() rebuilds the list.
detail::ObjectSurface* Object::surfaceAt(int surface, const char* what) const {
    if (surface >= 0 && surface < getNumSurfaces())
        return const_cast<detail::ObjectSurface*>(&surfaces_[size_t(surface)]);
    Log::error("Object::%s(): bad surface number %d", what, surface);
    return nullptr;
}

// The text belongs to the surface, so it must not be kept across resetSurfaces().
const char* Object::getSurfaceName(int surface) const {
    const detail::ObjectSurface* found = surfaceAt(surface, "getSurfaceName");
    return found ? found->name.c_str() : "";
}

// Gives the first exact match, so later surfaces of the same name are not found. A null name is
// looked up as "".
int Object::findSurface(const char* name) const {
    for (int i = 0; i < getNumSurfaces(); ++i)
        if (surfaces_[size_t(i)].name == (name ? name : "")) return i;
    return -1;
}

// Joins the boxes of the single surfaces; with no surfaces the box stays as constructed.
Math::BoundBox Object::getBoundBox() const {
    Math::BoundBox box;
    for (int i = 0; i < getNumSurfaces(); ++i) box.expand(getBoundBox(i));
    return box;
}

// Gives a default box whatever the number, without checking or logging it.
Math::BoundBox Object::getBoundBox(int) const {
    return {};
}

// The plain setters and getters from here on share one pattern: a bad number is logged and changes
// nothing, and the value is stored as given. The hit filters take any nonzero flag as on.
void Object::setEnabled(int value, int surface) {
    store(surfaceAt(surface, "setEnabled"), &detail::ObjectSurface::enabled, value);
}
int Object::isEnabled(int surface) const {
    return load(surfaceAt(surface, "isEnabled"), &detail::ObjectSurface::enabled);
}
void Object::setCollision(int value, int surface) {
    store(surfaceAt(surface, "setCollision"), &detail::ObjectSurface::collision, value);
}
int Object::getCollision(int surface) const {
    return load(surfaceAt(surface, "getCollision"), &detail::ObjectSurface::collision);
}
void Object::setIntersection(int value, int surface) {
    store(surfaceAt(surface, "setIntersection"), &detail::ObjectSurface::intersection, value);
}
int Object::getIntersection(int surface) const {
    return load(surfaceAt(surface, "getIntersection"), &detail::ObjectSurface::intersection);
}
void Object::setCastShadow(int value, int surface) {
    store(surfaceAt(surface, "setCastShadow"), &detail::ObjectSurface::castShadow, value);
}
int Object::getCastShadow(int surface) const {
    return load(surfaceAt(surface, "getCastShadow"), &detail::ObjectSurface::castShadow);
}
void Object::setCastWorldShadow(int value, int surface) {
    store(surfaceAt(surface, "setCastWorldShadow"), &detail::ObjectSurface::castWorldShadow, value);
}
int Object::getCastWorldShadow(int surface) const {
    return load(surfaceAt(surface, "getCastWorldShadow"), &detail::ObjectSurface::castWorldShadow);
}
// The visibility and fade distances are stored one by one; nothing here clamps them or keeps a
// minimum below its maximum.
void Object::setMinVisibleDistance(float value, int surface) {
    store(surfaceAt(surface, "setMinVisibleDistance"), &detail::ObjectSurface::minVisibleDistance, value);
}
float Object::getMinVisibleDistance(int surface) const {
    return load(surfaceAt(surface, "getMinVisibleDistance"), &detail::ObjectSurface::minVisibleDistance);
}
void Object::setMaxVisibleDistance(float value, int surface) {
    store(surfaceAt(surface, "setMaxVisibleDistance"), &detail::ObjectSurface::maxVisibleDistance, value);
}
float Object::getMaxVisibleDistance(int surface) const {
    return load(surfaceAt(surface, "getMaxVisibleDistance"), &detail::ObjectSurface::maxVisibleDistance);
}
void Object::setMinFadeDistance(float value, int surface) {
    store(surfaceAt(surface, "setMinFadeDistance"), &detail::ObjectSurface::minFadeDistance, value);
}
float Object::getMinFadeDistance(int surface) const {
    return load(surfaceAt(surface, "getMinFadeDistance"), &detail::ObjectSurface::minFadeDistance);
}
void Object::setMaxFadeDistance(float value, int surface) {
    store(surfaceAt(surface, "setMaxFadeDistance"), &detail::ObjectSurface::maxFadeDistance, value);
}
float Object::getMaxFadeDistance(int surface) const {
    return load(surfaceAt(surface, "getMaxFadeDistance"), &detail::ObjectSurface::maxFadeDistance);
}
void Object::setViewportMask(int value, int surface) {
    store(surfaceAt(surface, "setViewportMask"), &detail::ObjectSurface::viewportMask, value);
}
int Object::getViewportMask(int surface) const {
    return load(surfaceAt(surface, "getViewportMask"), &detail::ObjectSurface::viewportMask);
}
void Object::setShadowMask(int value, int surface) {
    store(surfaceAt(surface, "setShadowMask"), &detail::ObjectSurface::shadowMask, value);
}
int Object::getShadowMask(int surface) const {
    return load(surfaceAt(surface, "getShadowMask"), &detail::ObjectSurface::shadowMask);
}
void Object::setLightMask(int value, int surface) {
    store(surfaceAt(surface, "setLightMask"), &detail::ObjectSurface::lightMask, value);
}
int Object::getLightMask(int surface) const {
    return load(surfaceAt(surface, "getLightMask"), &detail::ObjectSurface::lightMask);
}
// Compared bit by bit with the mask of a ray query in intersectionSurfaces().
void Object::setIntersectionMask(int value, int surface) {
    store(surfaceAt(surface, "setIntersectionMask"), &detail::ObjectSurface::intersectionMask, value);
}
int Object::getIntersectionMask(int surface) const {
    return load(surfaceAt(surface, "getIntersectionMask"), &detail::ObjectSurface::intersectionMask);
}
void Object::setCollisionMask(int value, int surface) {
    store(surfaceAt(surface, "setCollisionMask"), &detail::ObjectSurface::collisionMask, value);
}
int Object::getCollisionMask(int surface) const {
    return load(surfaceAt(surface, "getCollisionMask"), &detail::ObjectSurface::collisionMask);
}

// Applies the change to each surface whose name equals the pattern, or to each one for "*"; no
// other wildcards exist, and null counts as "". The result is 1 or 0, not the number of matches.
// An object without surfaces fails even for "*".
template <class Apply>
int Object::forPattern(const char* pattern, const char* what, Apply apply) {
    const std::string wanted = pattern ? pattern : "";
    int applied = 0;
    for (detail::ObjectSurface& surface : surfaces_) {
        if (wanted != "*" && surface.name != wanted) continue;
        apply(surface);
        ++applied;
    }
    if (!applied) Log::error("Object::%s(): no surface matches \"%s\"", what, wanted.c_str());
    return applied ? 1 : 0;
}

int Object::setMaterial(const Ptr<Material>& material, const char* pattern) {
    if (!material) {
        Log::error("Object::setMaterial(): no material");
        return 0;
    }
    return forPattern(pattern, "setMaterial",
                      [&](detail::ObjectSurface& surface) {
                          // An unchanged surface still counts as matched, so the call succeeds
                          // without announcing a change.
                          if (surface.material == material) return;
                          surface.material = material;
                          detail::lookChanged();
                      });
}

// Changes this surface alone. States and parameters set on the surface stay and still take
// precedence over the new material's values.
int Object::setMaterial(const Ptr<Material>& material, int surface) {
    detail::ObjectSurface* found = surfaceAt(surface, "setMaterial");
    if (!found) return 0;
    if (!material) {
        Log::error("Object::setMaterial(): no material");
        return 0;
    }
    if (found->material == material) return 1;
    found->material = material;
    detail::lookChanged();
    return 1;
}

// Resolves the text first, so an unknown material is logged once and no surface is touched.
int Object::setMaterial(const char* material, const char* pattern) {
    const Ptr<Material> found = detail::findMaterialByText(material);
    if (!found) Log::error("Object::setMaterial(): unknown material \"%s\"", material ? material : "");
    return found ? setMaterial(found, pattern) : 0;
}

int Object::setMaterial(const char* material, int surface) {
    const Ptr<Material> found = detail::findMaterialByText(material);
    if (!found) Log::error("Object::setMaterial(): unknown material \"%s\"", material ? material : "");
    return found ? setMaterial(found, surface) : 0;
}

Ptr<Material> Object::getMaterial(int surface) const {
    const detail::ObjectSurface* found = surfaceAt(surface, "getMaterial");
    return found ? found->material : Ptr<Material>();
}

const char* Object::getMaterialName(int surface) const {
    const detail::ObjectSurface* found = surfaceAt(surface, "getMaterialName");
    return found && found->material ? found->material->getName() : "";
}

// The surface keeps the name, not the property itself. An empty or null name clears it and needs
// no lookup; any other must be known before a surface is changed.
int Object::setProperty(const char* property, const char* pattern) {
    const std::string name = property ? property : "";
    if (!name.empty() && !Properties::get()->findProperty(name.c_str())) {
        Log::error("Object::setProperty(): unknown property \"%s\"", name.c_str());
        return 0;
    }
    return forPattern(pattern, "setProperty",
                      [&](detail::ObjectSurface& surface) { surface.property = name; });
}

int Object::setProperty(const char* property, int surface) {
    if (surface < 0 || surface >= getNumSurfaces()) return surfaceAt(surface, "setProperty") != nullptr;
    return setProperty(property, surfaces_[size_t(surface)].name.c_str());
}

const char* Object::getPropertyName(int surface) const {
    const detail::ObjectSurface* found = surfaceAt(surface, "getPropertyName");
    return found ? found->property.c_str() : "";
}

// Reports no hit and leaves the outputs untouched.
int Object::intersectSurface(int, const Math::vec3&, const Math::vec3&, Math::vec3*, Math::vec3*, int*,
                             int*) const {
    return 0;
}

// Tests one surface and looks only at its intersection flag, whereas the overload with a mask also
// asks for enabled and a common mask bit.
int Object::getIntersection(const Math::vec3& p0, const Math::vec3& p1, Math::vec3* point, Math::vec3* normal,
                            Math::vec4* texcoord, int* index, int surface) const {
    const detail::ObjectSurface* found = surfaceAt(surface, "getIntersection");
    if (!found || !found->intersection) return 0;
    if (!intersectSurface(surface, p0, p1, point, normal, index, nullptr)) return 0;
    if (texcoord) *texcoord = Math::vec4();
    return 1;
}

// Finds the hit closest to p0 among surfaces first to last, both included. Callers must pass valid
// numbers, as surfaces_ is indexed unchecked; an empty object gives 0 to -1 and the loop does not
// run. hit is written only when something is found.
template <class Takes>
int Object::nearestHit(const Math::vec3& p0, const Math::vec3& p1, int first, int last, Takes takes,
                       detail::SurfaceHit& hit) const {
    float nearest = std::numeric_limits<float>::max();
    int found = 0;
    for (int s = first; s <= last; ++s) {
        // The cheap filter comes first, so the geometry is tested only for surfaces that can
        // count.
        if (!takes(surfaces_[size_t(s)])) continue;
        Math::vec3 point, normal;
        // Both stay -1 in the reported hit when the surface test does not set them.
        int index = -1, instance = -1;
        if (!intersectSurface(s, p0, p1, &point, &normal, &index, &instance)) continue;
        const float distance = Math::length(point - p0);
        // On a tie the lower surface number wins: hits at distances 5, 3 and 3 on surfaces 0, 1
        // and 2 give surface 1.
        if (distance >= nearest) continue;
        nearest = distance;
        found = 1;
        hit = {point, normal, s, instance, index};
    }
    return found;
}

namespace {

// On a miss the caller's intersection object keeps its old content; it may also be empty when only
// the result matters.
int reportHit(int found, const detail::SurfaceHit& hit, const Ptr<ObjectIntersection>& intersection) {
    if (found && intersection)
        intersection->set(Math::dvec3(hit.point), hit.normal, hit.surface, hit.instance, hit.index);
    return found;
}

// One common bit is enough: a query mask of 6 accepts a surface mask of 4 (6 & 4 = 4) but not 1 (6
// & 1 = 0), and a mask of 0 accepts nothing. The mask is captured by value, so the filter does not
// depend on the caller's variable. The auto return type requires the body to stand before its
// first use.
auto intersectionSurfaces(int mask) {
    return [mask](const detail::ObjectSurface& s) { return s.enabled && s.intersection && (s.intersectionMask & mask); };
}

// Uses the collision flag and mask alone, so a surface can block collisions and still be missed by
// intersection queries.
auto collisionSurfaces(int mask) {
    return [mask](const detail::ObjectSurface& s) { return s.enabled && s.collision && (s.collisionMask & mask); };
}

}  // namespace

int Object::getIntersection(const Math::vec3& p0, const Math::vec3& p1, int mask,
                            const Ptr<ObjectIntersection>& intersection, int surface) const {
    // surfaceAt is called for its log message; it gives null here, so the result is 0.
    if (surface >= getNumSurfaces()) return surfaceAt(surface, "getIntersection") != nullptr;
    // A negative number means the whole object: with 3 surfaces, -1 searches 0 to 2, while 2
    // searches only 2.
    const int first = surface < 0 ? 0 : surface;
    const int last = surface < 0 ? getNumSurfaces() - 1 : surface;
    detail::SurfaceHit hit;
    // reportHit takes hit by reference and reads it only after nearestHit has filled it, whatever
    // the order of the arguments.
    return reportHit(nearestHit(p0, p1, first, last, intersectionSurfaces(mask), hit), hit, intersection);
}

int Object::getCollisionIntersection(const Math::vec3& p0, const Math::vec3& p1, int mask,
                                     const Ptr<ObjectIntersection>& intersection) const {
    detail::SurfaceHit hit;
    return reportHit(collisionHit(p0, p1, mask, hit), hit, intersection);
}

// Searches the whole object and hands over the plain hit, for callers that need no
// ObjectIntersection.
int Object::intersectionHit(const Math::vec3& p0, const Math::vec3& p1, int mask, detail::SurfaceHit& hit) const {
    return nearestHit(p0, p1, 0, getNumSurfaces() - 1, intersectionSurfaces(mask), hit);
}

int Object::collisionHit(const Math::vec3& p0, const Math::vec3& p1, int mask, detail::SurfaceHit& hit) const {
    return nearestHit(p0, p1, 0, getNumSurfaces() - 1, collisionSurfaces(mask), hit);
}

// Sets the state for this surface only; the material itself is not changed. The material must know
// the state, so a surface without a material fails.
int Object::setMaterialState(const char* name, int state, int surface) {
    detail::ObjectSurface* found = surfaceAt(surface, "setMaterialState");
    if (!found) return 0;
    if (!found->material || found->material->findState(name) < 0) {
        Log::error("Object::setMaterialState(): surface %d has no state \"%s\"", surface, name ? name : "");
        return 0;
    }
    // Only a value set earlier on the surface is compared. A first call is stored even if it
    // equals the material's own value, and from then on later changes of the material no longer
    // show through.
    const auto held = found->states.find(name);
    if (held != found->states.end() && held->second == state) return 1;
    found->states[name] = state;
    detail::lookChanged();
    return 1;
}

// The surface's own value comes first, then the material's. Bad numbers, null names and surfaces
// without either give -1.
int Object::getMaterialState(const char* name, int surface) const {
    const detail::ObjectSurface* found = surfaceAt(surface, "getMaterialState");
    if (!found || !name) return -1;
    const auto kept = found->states.find(name);
    if (kept != found->states.end()) return kept->second;
    return found->material ? found->material->getState(name) : -1;
}

int Object::setMaterialParameterFloat4(const char* name, const Math::vec4& value, int surface) {
    detail::ObjectSurface* found = surfaceAt(surface, "setMaterialParameterFloat4");
    if (!found) return 0;
    // The type is checked as well as the name, so a parameter of another type is refused before
    // anything is stored.
    const int parameter = found->material ? found->material->findParameter(name) : -1;
    if (parameter < 0 || found->material->getParameterType(parameter) != Material::PARAMETER_FLOAT4) {
        Log::error("Object::setMaterialParameterFloat4(): surface %d has no float4 parameter \"%s\"", surface,
                   name ? name : "");
        return 0;
    }
    const auto held = found->parameters.find(name);
    if (held != found->parameters.end() && held->second == value) return 1;
    found->parameters[name] = value;
    detail::lookChanged();
    return 1;
}

Math::vec4 Object::getMaterialParameterFloat4(const char* name, int surface) const {
    const detail::ObjectSurface* found = surfaceAt(surface, "getMaterialParameterFloat4");
    if (!found || !name) return {};
    const auto kept = found->parameters.find(name);
    // Falls back to the material only when the surface holds no value; an unknown parameter gives
    // a default vec4.
    if (kept != found->parameters.end()) return kept->second;
    const int parameter = found->material ? found->material->findParameter(name) : -1;
    return parameter < 0 ? Math::vec4() : found->material->getParameterFloat4(parameter);
}

// Builds the list anew, one surface per name in the given order. Materials, flags, states and
// parameters set before are lost, so callers must set them after this call.
void Object::resetSurfaces(const std::vector<std::string>& names) {
    surfaces_.clear();
    for (const std::string& name : names) {
        detail::ObjectSurface surface;
        surface.name = name;
        surface.material = Materials::get()->findMaterial(getDefaultMaterialName());
        surfaces_.push_back(surface);
    }
    // Comes last, once the new list is complete.
    boundsChanged();
}

// The surface list replaces the one the target had, including the values set on single surfaces.
void Object::copyObjectState(Object& to) const {
    copyNodeState(to);
    to.surfaces_ = surfaces_;
}

}  // namespace Unigine

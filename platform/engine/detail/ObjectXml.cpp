/*
 * Writes an object's surfaces as "surface" elements and reads them back onto surfaces that already
 * exist. Two tables pair attribute names with ObjectSurface fields, and both directions loop over
 * them, so a setting added to a table is saved and loaded alike. Material and property are handled
 * apart from the tables. Bad values are logged and skipped and don't fail the load.
 */
#include <cstdio>
#include <string>

#include "platform/engine/Objects.h"
#include "platform/engine/detail/MaterialLookup.h"
#include "platform/engine/detail/NodeFile.h"
#include "platform/engine/detail/ObjectSurface.h"
#include "platform/engine/detail/XmlValues.h"

namespace Unigine {

namespace {

// Surface settings as "surface" attributes, in the order they are copied.
struct SwitchArg {
    const char* name;
    int detail::ObjectSurface::*field;
    // True for bit masks, which are written unsigned.
    bool mask;
};
constexpr SwitchArg INT_ARGS[] = {
    {"enabled", &detail::ObjectSurface::enabled, false},
    {"collision", &detail::ObjectSurface::collision, false},
    {"intersection", &detail::ObjectSurface::intersection, false},
    {"cast_shadow", &detail::ObjectSurface::castShadow, false},
    {"cast_world_shadow", &detail::ObjectSurface::castWorldShadow, false},
    {"viewport_mask", &detail::ObjectSurface::viewportMask, true},
    {"shadow_mask", &detail::ObjectSurface::shadowMask, true},
    {"light_mask", &detail::ObjectSurface::lightMask, true},
    {"intersection_mask", &detail::ObjectSurface::intersectionMask, true},
    {"collision_mask", &detail::ObjectSurface::collisionMask, true},
};
struct DistanceArg {
    const char* name;
    float detail::ObjectSurface::*field;
};
constexpr DistanceArg FLOAT_ARGS[] = {
    {"min_visible_distance", &detail::ObjectSurface::minVisibleDistance},
    {"max_visible_distance", &detail::ObjectSurface::maxVisibleDistance},
    {"min_fade_distance", &detail::ObjectSurface::minFadeDistance},
    {"max_fade_distance", &detail::ObjectSurface::maxFadeDistance},
};

// A mask with all bits set is -1 as an int and is written as 4294967295; a plain setting of -1
// stays "-1".
std::string formatInt(int value, bool mask) {
    return mask ? std::to_string(unsigned(value)) : std::to_string(value);
}

// Changes only the numeric settings whose attributes are present and well formed; the others keep
// their values.
void readSurface(const Xml& xml, detail::ObjectSurface& surface) {
    for (const SwitchArg& arg : INT_ARGS) {
        long long value = 0;
        if (!xml.isArg(arg.name)) continue;
        // The range spans both signed and unsigned 32-bit spellings, so "-1" and "4294967295" both
        // end up as -1, which lets masks from formatInt() survive a round trip.
        if (detail::parseInt(xml.getArg(arg.name), value) && value >= -0x80000000LL && value <= 0xffffffffLL)
            surface.*arg.field = int(unsigned(value));
        else
            Log::warning("Node file: bad surface %s \"%s\"", arg.name, xml.getArg(arg.name));
    }
    for (const DistanceArg& arg : FLOAT_ARGS) {
        std::vector<float> values;
        std::string reason;
        if (!xml.isArg(arg.name)) continue;
        if (detail::parseFloatNumbers(xml.getArg(arg.name), 1, values, reason))
            surface.*arg.field = values[0];
        else
            Log::warning("Node file: bad surface %s \"%s\": %s", arg.name, xml.getArg(arg.name), reason.c_str());
    }
    const std::string material = xml.getArg("material");
    if (!material.empty()) {
        // A material that can't be found leaves the surface's present one in place.
        const Ptr<Material> found = detail::findMaterialByReference(material.c_str());
        if (found)
            surface.material = found;
        else
            detail::warnMissingMaterial(material);
    }
    surface.property = xml.getArg("property");
}

}  // namespace

// Node data goes first, and its failure stops the save. Material and property are left out when
// unset, while the table settings are written for every surface, defaults included.
int Object::saveXml(const Ptr<Xml>& xml) const {
    if (!Node::saveXml(xml)) return 0;
    for (const detail::ObjectSurface& surface : surfaces_) {
        const Ptr<Xml> element = xml->addChild("surface");
        element->setArg("name", surface.name.c_str());
        if (surface.material) element->setArg("material", surface.material->getGUID().getString());
        if (!surface.property.empty()) element->setArg("property", surface.property.c_str());
        for (const SwitchArg& arg : INT_ARGS)
            element->setArg(arg.name, formatInt(surface.*arg.field, arg.mask).c_str());
        for (const DistanceArg& arg : FLOAT_ARGS)
            element->setArg(arg.name, detail::formatDouble(surface.*arg.field).c_str());
    }
    return 1;
}

// Matches elements to surfaces by name, so their order in the file doesn't matter. Surfaces must
// be in place before this runs, as none are created here: an unknown name is logged and skipped.
// When a name occurs twice, the later element is applied over the earlier one. The result is true
// even after warnings.
bool Object::loadKind(const Xml& xml) {
    for (int i = 0; i < xml.getNumChildren(); ++i) {
        const Ptr<Xml> child = xml.getChild(i);
        if (std::string(child->getName()) != "surface") continue;
        const int surface = findSurface(child->getArg("name"));
        if (surface < 0) {
            Log::warning("Node file: node %d has no surface \"%s\"", getID(), child->getArg("name"));
            continue;
        }
        readSurface(*child, surfaces_[size_t(surface)]);
    }
    return true;
}

}  // namespace Unigine

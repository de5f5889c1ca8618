#pragma once

#include <string>

#include "platform/engine/Objects.h"

namespace Unigine {

// A height field read from "<n>.ter" (XML: size "W H" in samples, step in
// world units between samples, height_scale) and "<n>.ter.height.png"
// (W x H, 16 bits, row 0 at +y); one surface "terrain" over x, y >= 0.
class ObjectTerrain : public ObjectMesh {
public:
    // An unreadable or inconsistent file is logged and gives no surfaces.
    static Ptr<ObjectTerrain> create(const char* path);
    static Ptr<ObjectTerrain> cast(const Ptr<Node>& node) { return node.dynamicAs<ObjectTerrain>(); }

    const char* getTerrainName() const { return terrainName_.c_str(); }
    // Writes "terrain" in place of "mesh_name".
    int saveXml(const Ptr<Xml>& xml) const override;

protected:
    ObjectTerrain() : ObjectMesh(OBJECT_TERRAIN) {}
    bool loadKind(const Xml& xml) override;
    Ptr<Node> copyKind() const override;
    const char* getDefaultMaterialName() const override { return "terrain_mesh_base"; }

private:
    bool loadTerrain(const char* path);

    std::string terrainName_;
};

}  // namespace Unigine

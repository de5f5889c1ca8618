/*
 * Builds a terrain mesh from an XML header and a height image beside it. loadTerrain() checks the
 * header, then that the image matches it in size and has one channel, and only then has gridMesh()
 * make one vertex per sample and two triangles per cell. Any failure is logged with its reason and
 * leaves the object without surfaces. Saving stores just the path, so loading a node reads both
 * files again.
 */
#include "platform/engine/Image.h"
#include "platform/engine/Objects.h"
#include "platform/engine/detail/Paths.h"
#include "platform/engine/detail/XmlValues.h"

namespace Unigine {

namespace {

constexpr int MAX_SAMPLES = 4097;

// Here step is the distance between neighbouring samples, and heightScale is the height of a
// sample at full value.
struct TerrainHeader {
    int width = 0;
    int height = 0;
    double step = 1.0;
    double heightScale = 1.0;
};

bool readNumbers(const Xml& root, const char* name, size_t count, std::vector<double>& values) {
    const int found = root.findChild(name);
    return found >= 0 && detail::parseNumbers(root.getChild(found)->getData(), count, values);
}

bool readHeader(const char* path, TerrainHeader& header, std::string& reason) {
    const Ptr<Xml> root = Xml::create();
    if (!root->load(detail::resolveExisting(path).c_str()) || std::string(root->getName()) != "terrain") {
        reason = "no terrain file";
        return false;
    }
    std::vector<double> size, step, scale;
    if (!readNumbers(*root, "size", 2, size) || !readNumbers(*root, "step", 1, step) ||
        !readNumbers(*root, "height_scale", 1, scale)) {
        reason = "size, step or height_scale missing or bad";
        return false;
    }
    // At least 2 samples each way are needed for one cell, and gridMesh() divides by the size less
    // one. The limits are checked before the numbers become int, and the negated test also turns
    // away a step that is not a number.
    if (size[0] < 2 || size[1] < 2 || size[0] > MAX_SAMPLES || size[1] > MAX_SAMPLES || !(step[0] > 0)) {
        reason = "size or step out of range";
        return false;
    }
    header = {int(size[0]), int(size[1]), step[0], scale[0]};
    return true;
}

// The grid as one surface: vertex (x, row) at (x step, (H-1-row) step, height).
Ptr<Mesh> gridMesh(const TerrainHeader& header, const Image& heights) {
    const Ptr<Mesh> mesh = Mesh::create();
    const int s = mesh->addSurface("terrain");
    // Full sample value of the format, so that both kinds reach the same heights: with a scale of
    // 10, an 8-bit sample of 51 gives 51 / 255 x 10 = 2.
    const double wide = heights.getFormat() == Image::FORMAT_R16 ? 65535.0 : 255.0;
    for (int row = 0; row < header.height; ++row)
        for (int x = 0; x < header.width; ++x) {
            const double h = heights.get2D(x, row).i[0] / wide * header.heightScale;
            mesh->addVertex(Math::vec3(float(x * header.step), float((header.height - 1 - row) * header.step), float(h)),
                            s);
            mesh->addTexCoord0(Math::vec2(float(x) / float(header.width - 1), float(row) / float(header.height - 1)),
                               s);
        }
    for (int row = 0; row + 1 < header.height; ++row)
        for (int x = 0; x + 1 < header.width; ++x) {
            // The cell's corners are a and b on this row, c and d on the next, which lies at lower
            // y. Both triangles run counter-clockwise seen from above. In a grid 3 wide, the cell
            // at row 0, x 1 gives 1, 4, 5 and 1, 5, 2.
            const int a = row * header.width + x, b = a + 1, c = a + header.width, d = c + 1;
            for (int index : {a, c, d, a, d, b}) mesh->addCIndex(index, s);
        }
    mesh->createNormals(s);
    mesh->createBounds();
    return mesh;
}

}  // namespace

Ptr<ObjectTerrain> ObjectTerrain::create(const char* path) {
    Ptr<ObjectTerrain> terrain = Ptr<ObjectTerrain>::adopt(new ObjectTerrain);
    if (path && *path) terrain->loadTerrain(path);
    return terrain;
}

bool ObjectTerrain::loadTerrain(const char* path) {
    terrainName_ = path;
    // Cleared before anything is read, so a failed load can't leave the surfaces of an earlier
    // terrain under the new name.
    resetSurfaces({});
    TerrainHeader header;
    std::string reason;
    const std::string heightPath = terrainName_ + ".height.png";
    const Ptr<Image> heights = Image::create();
    // An empty reason means success from here on, so readHeader() must set one whenever it returns
    // false.
    if (readHeader(path, header, reason)) {
        if (!heights->load(heightPath.c_str()))
            reason = "no height image";
        else if (heights->getWidth() != header.width || heights->getHeight() != header.height)
            reason = "the height image is not " + std::to_string(header.width) + "x" + std::to_string(header.height);
        else if (heights->getFormat() != Image::FORMAT_R16 && heights->getFormat() != Image::FORMAT_R8)
            reason = "the height image is not one channel";
    }
    if (!reason.empty()) {
        Log::error("ObjectTerrain: \"%s\": %s", path, reason.c_str());
        return false;
    }
    assignMesh(gridMesh(header, *heights), "ObjectTerrain::create");
    return true;
}

int ObjectTerrain::saveXml(const Ptr<Xml>& xml) const {
    if (!Object::saveXml(xml)) return 0;
    xml->addChild("terrain")->setData(terrainName_.c_str());
    return 1;
}

bool ObjectTerrain::loadKind(const Xml& xml) {
    const int found = xml.findChild("terrain");
    const bool read = found >= 0 && loadTerrain(xml.getChild(found)->getData());
    // Object::loadKind() stands first so that it runs even when the terrain couldn't be read. A
    // missing terrain element also makes the result false.
    return Object::loadKind(xml) && read;
}

Ptr<Node> ObjectTerrain::copyKind() const {
    Ptr<ObjectTerrain> copy = Ptr<ObjectTerrain>::adopt(new ObjectTerrain);
    // The copy takes its mesh from this object instead of reading the files again; the path is
    // still needed for saving.
    copyMeshObject(*copy);
    copy->terrainName_ = terrainName_;
    return copy;
}

}  // namespace Unigine

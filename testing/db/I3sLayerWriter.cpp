/*
 * Generates a synthetic I3S layer and writes it to disk. Grid builds the node tree in memory,
 * breadth first from a queue of squares, and Write turns a node list into the layer document and
 * then, node by node, the index document and, for nodes with boxes, the geometry buffer, the
 * feature document and the shared resource. Nodes refer to each other by their index in the node
 * list, which Write resolves to ids for the links. The first failed write ends Write with the file
 * named in the error text.
 */
#include "testing/db/I3sLayerWriter.h"

#include <cmath>
#include <cstring>
#include <fstream>

namespace ZKSmartDB::testing {

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

bool writeFile(const std::filesystem::path& file, const std::string& content, std::string& error)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
    // Closing flushes the buffered bytes, so the stream test after it also sees a write that fails
    // this late.
    out.close();
    if (out)
        return true;
    error = "cannot write " + file.string();
    return false;
}

template <typename T>
void append(std::string& bytes, T value)
{
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.append(raw, sizeof(T));
}

std::string number(double value)
{
    char text[64];
    // Seventeen significant digits let a double be read back to exactly the same value.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The triangles of a box, three vertices each, as offsets from the centre.
void boxVertices(const CZKIMBoundingBox& box, const CZKIMPosition& centre, std::vector<CZKIMPosition>& vertices)
{
    // Each corner number is a set of bits that choose the high side: 1 for x, 2 for y, 4 for z.
    // Corner 5 is thus high x, low y, high z. Two triangles per side give 12 triangles, or 36
    // vertices, for a box.
    static const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                     {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    const CZKIMPosition l = box.LowPt(), h = box.HighPt();
    for (const auto& face : faces)
        for (int corner : face)
            vertices.emplace_back((corner & 1 ? h.GetX() : l.GetX()) - centre.GetX(),
                                  (corner & 2 ? h.GetY() : l.GetY()) - centre.GetY(),
                                  (corner & 4 ? h.GetZ() : l.GetZ()) - centre.GetZ());
}

}  // namespace

bool SI3sLayerWriter::Write(const std::filesystem::path& folder, std::string& error) const
{
    // The first node is named as the root here, so the list must hold at least one node.
    std::string layer = R"({"id": 0, "name": "generated", "layerType": "3DObject", "store": {"id": ")" + storeId +
                        R"(", "version": "1.6", "rootNode": "./nodes/)" + nodes.front().id + R"(", "extent": [)";
    CZKIMBoundingBox extent;
    for (const SNode& node : nodes)
        for (const CZKIMBoundingBox& box : node.boxes)
            extent.AddBox(box);
    layer += number(extent.LowPt().GetX()) + ", " + number(extent.LowPt().GetY()) + ", " +
             number(extent.HighPt().GetX()) + ", " + number(extent.HighPt().GetY()) + "]}";
    if (!spatialReference.empty())
        layer += R"(, "spatialReference": )" + spatialReference;
    if (!writeFile(folder / "3dSceneLayer.json", layer + "}", error))
        return false;

    for (std::size_t n = 0; n < nodes.size(); ++n) {
        const SNode& node = nodes[n];
        CZKIMBoundingBox bounds;
        for (const CZKIMBoundingBox& box : node.boxes)
            bounds.AddBox(box);
        // The sphere also takes in the boxes of the direct children. A root without boxes of its
        // own, as Grid makes it, gets its centre and size from them alone.
        for (int child : node.children)
            for (const CZKIMBoundingBox& box : nodes[child].boxes)
                bounds.AddBox(box);
        const CZKIMPosition centre = bounds.IsEmpty() ? CZKIMPosition(0, 0, 0) : bounds.MiddlePt();
        // The distance from the middle to the high corner is half the box diagonal, so the sphere
        // encloses the bounds. It is kept to at least 1, also for a node with nothing to bound.
        const double radius = bounds.IsEmpty() ? 1.0 : std::max(1.0, centre.DistToPt(bounds.HighPt()));
        const std::filesystem::path dir = folder / "nodes" / node.id;
        std::string doc = R"({"id": ")" + node.id + R"(", "level": )" + std::to_string(n == 0 ? 0 : 1) +
                          R"(, "mbs": [)" + number(centre.GetX()) + ", " + number(centre.GetY()) + ", " +
                          number(centre.GetZ()) + ", " + number(radius) + "]";
        if (node.threshold >= 0)
            doc += R"(, "lodSelection": [{"metricType": "maxScreenThreshold", "maxError": )" +
                   number(node.threshold) + "}]";
        doc += R"(, "children": [)";
        for (std::size_t c = 0; c < node.children.size(); ++c)
            doc += (c ? ", " : "") + std::string(R"({"href": "../)") + nodes[node.children[c]].id + R"("})";
        doc += "]";
        // Only a node with boxes links to features, geometry and shared resource, because those
        // files are written only for such a node, further down. Both branches also close the
        // document's outer brace.
        if (!node.boxes.empty())
            doc += R"(, "featureData": [{"href": "./features/0"}], "geometryData": [{"href": "./geometries/0"}],)"
                   R"( "sharedResource": {"href": "./shared"}})";
        else
            doc += "}";
        if (!writeFile(dir / "3dNodeIndexDocument.json", doc, error))
            return false;
        if (node.boxes.empty())
            continue;

        std::vector<CZKIMPosition> vertices;
        // Vertices are stored relative to the centre written in "mbs", which keeps the numbers
        // small enough for 32-bit floats even when the layer coordinates are large.
        for (const CZKIMBoundingBox& box : node.boxes)
            boxVertices(box, centre, vertices);
        std::string bytes;
        for (const CZKIMPosition& p : vertices)
            append(bytes, float(p.GetX())), append(bytes, float(p.GetY())), append(bytes, float(p.GetZ()));
        // The buffer holds all positions, then the face ranges, then the feature ids, and the
        // offsets are noted as each part begins. For two boxes, 72 vertices of 12 bytes put the
        // ranges at 864, and two ranges of 8 bytes put the ids at 880.
        const std::size_t ranges = bytes.size();
        // Both ends of a range are inclusive triangle numbers: box 0 has 0 to 11, box 1 has 12 to
        // 23. The ids follow in the same order, so featureIds needs one entry per box.
        for (std::size_t f = 0; f < node.boxes.size(); ++f)
            append(bytes, std::uint32_t(f * 12)), append(bytes, std::uint32_t(f * 12 + 11));
        const std::size_t ids = bytes.size();
        for (std::int64_t id : node.featureIds)
            append(bytes, std::uint64_t(id));
        if (!writeFile(dir / "geometries" / "0.bin", bytes, error))
            return false;
        const std::string features =
            R"({"geometryData": [{"transformation": null, "type": "ArrayBufferView", "params": {"type": "triangles",)"
            R"( "material": "/materialDefinitions/mat0", "texture": "", "vertexAttributes": {"position": )"
            R"({"byteOffset": 0, "count": )" +
            std::to_string(vertices.size()) +
            R"(, "valueType": "Float32", "valuesPerElement": 3}}, "featureAttributes": {"id": {"byteOffset": )" +
            std::to_string(ids) + R"(, "count": )" + std::to_string(node.featureIds.size()) +
            R"(, "valueType": "UInt64", "valuesPerElement": 1}, "faceRange": {"byteOffset": )" +
            std::to_string(ranges) + R"(, "count": )" + std::to_string(node.boxes.size()) +
            R"(, "valueType": "UInt32", "valuesPerElement": 2}}}}]})";
        if (!writeFile(dir / "features" / "0.json", features, error) ||
            !writeFile(dir / "shared" / "sharedResource.json",
                       R"({"materialDefinitions": {"mat0": {"params": {"diffuse": [0.8, 0.7, 0.6], "transparency": 0}}}})",
                       error))
            return false;
    }
    return true;
}

SI3sLayerWriter SI3sLayerWriter::Grid(int side, double size, int depth, double threshold)
{
    SI3sLayerWriter layer;
    layer.nodes.push_back({"root", {}, {}, -1.0, {}});
    std::int64_t nextId = 1;
    // Each node covers a square; its boxes fill it as side x side blocks.
    struct Pending
    {
        int parent;
        double x, y, extent;
        int level;
    };
    std::vector<Pending> queue;
    // Centres the grid on the coordinate origin: three squares of 100 per side start at -150.
    const double origin = -size * side / 2;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
            queue.push_back({0, origin + c * size, origin + r * size, size, 1});
    for (std::size_t i = 0; i < queue.size(); ++i) {
        // A copy, not a reference, since pushing the child squares below can reallocate the queue.
        const Pending square = queue[i];
        SNode node;
        node.id = std::to_string(layer.nodes.size());
        // Nodes on the last level have no finer children to switch to, so they get no selection
        // threshold.
        node.threshold = square.level < depth ? threshold : -1.0;
        const double block = square.extent / side;
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c) {
                const double x = square.x + c * block, y = square.y + r * block;
                // A tenth of the block stays free on each side, so neighbouring boxes never touch.
                // A block of 50 gets a box 40 wide and 25 high.
                node.boxes.emplace_back(CZKIMPosition(x + block * 0.1, y + block * 0.1, 0),
                                        CZKIMPosition(x + block * 0.9, y + block * 0.9, block * 0.5));
                node.featureIds.push_back(nextId++);
            }
        // The index is taken before the node is appended, so it equals the node's position and its
        // id. The queue order guarantees that the parent is already in the list.
        const int index = int(layer.nodes.size());
        layer.nodes[square.parent].children.push_back(index);
        layer.nodes.push_back(node);
        // Refinement always halves the square into four quarters, whatever side is. With side 2
        // and depth 2 the result is the root, 4 nodes and 16 children, 21 in all, with 80
        // features.
        if (square.level < depth)
            for (int q = 0; q < 4; ++q)
                queue.push_back({index, square.x + (q % 2) * square.extent / 2, square.y + (q / 2) * square.extent / 2,
                                 square.extent / 2, square.level + 1});
    }
    return layer;
}

}  // namespace ZKSmartDB::testing

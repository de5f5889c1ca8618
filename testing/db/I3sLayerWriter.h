#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/geomodel/CZKIMBoundingBox.h"

namespace ZKSmartDB::testing {

// An I3S scene layer of box features, written as the layer reader reads it:
// "3dSceneLayer.json" and one folder per node below "nodes/" with its index
// document, feature data, geometry buffer and shared resource.
struct SI3sLayerWriter
{
    struct SNode
    {
        std::string id;
        // One feature per box, in layer coordinates; none: a node without geometry.
        std::vector<ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox> boxes;
        std::vector<std::int64_t> featureIds;
        // "maxError" of the "maxScreenThreshold" selection; negative: none.
        double threshold = -1.0;
        std::vector<int> children;
    };

    std::string storeId = "ABC";
    // The "spatialReference" member, JSON; empty: none.
    std::string spatialReference;
    // Node 0 is the root.
    std::vector<SNode> nodes;

    bool Write(const std::filesystem::path& folder, std::string& error) const;

    // A root without geometry over side x side nodes of size x size metres,
    // each holding side x side boxes and refined into four child nodes of
    // smaller boxes, depth levels in all. Feature ids count up from 1.
    static SI3sLayerWriter Grid(int side, double size, int depth, double threshold);
};

}  // namespace ZKSmartDB::testing

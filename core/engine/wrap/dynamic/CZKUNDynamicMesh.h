#pragma once

// Fills an engine dynamic object with points, segments or triangles from
// geometry-model positions and two per-vertex values, keeping the box of what
// it wrote. Vertices are 32 bytes: position (float 3 at 0), attribute 1
// (float at 12), attribute 2 (float 3 at 16, never written) and attribute 3
// (float at 28). Modes: 0 and 3 points, 1 a polyline as segments, 2 positions
// paired into segments, 4 triangles from AddIndices. Filled once: Clear, then
// the adds, then UpdateBounds. The object outlives the builder.
#include <cstdint>
#include <vector>

#include "platform/engine/Objects.h"
#include "platform/format/SZKFTGuid.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartUnigine {

// A new dynamic object handed to the world.
Unigine::Ptr<Unigine::ObjectDynamic> CreateObjectDynamic(int flags);

class CZKUNDynamicMesh {
public:
    // The object's material is the child of "vir_base" named after the GUID
    // text, shared by every builder of that GUID. A mode outside 0-4 leaves
    // the vertex format unset.
    CZKUNDynamicMesh(int mode, const ZKSmartFormat::SZKFTGuid& name);
    CZKUNDynamicMesh(const CZKUNDynamicMesh&) = delete;
    CZKUNDynamicMesh& operator=(const CZKUNDynamicMesh&) = delete;

    // Reserves room and empties the object's vertices, indices and the box.
    void Clear(int expectedVertexCount);
    // Returns the positions written so far.
    int AddPositions(const std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& positions);
    // Values for successive vertices; past the last vertex they append
    // vertices that carry only that attribute. Return the values written so far.
    int AddAttribute1(const std::vector<std::int32_t>& values);
    int AddAttribute3(const std::vector<std::int32_t>& values);
    // Returns the indices written so far.
    int AddIndices(const std::vector<std::int32_t>& indices);
    // Gives the object the box and commits its vertices and indices.
    void UpdateBounds();
    Unigine::Ptr<Unigine::ObjectDynamic> GetObject() const { return object_; }

private:
    int AddAttribute(int attribute, const std::vector<std::int32_t>& values, int& counter);

    Unigine::Ptr<Unigine::ObjectDynamic> object_;
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box_;
    int mode_;
    int vertexCount_ = 0;
    int attribute1Count_ = 0;
    int attribute3Count_ = 0;
    int indexCount_ = 0;
};

}  // namespace ZKSmartUnigine

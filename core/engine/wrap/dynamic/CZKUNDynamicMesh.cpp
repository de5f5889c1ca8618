/*
 * Writes positions, per-vertex values and indices into an engine dynamic object. The constructor
 * fixes the primitive and the material; the adds then write vertex by vertex, each stream with its
 * own running count. A stream overwrites vertices that another stream has already made and appends
 * once it passes the last one, so positions and attributes may come in either order. UpdateBounds
 * ends the filling.
 */
#include "core/engine/wrap/dynamic/CZKUNDynamicMesh.h"

#include <iterator>

#include "core/engine/wrap/util/MaterialUtils.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "core/engine/wrap/value/ValueConversions.h"
#include "core/tool/util/CZKTLStrTool.h"

using Unigine::ObjectDynamic;
using Unigine::Ptr;

namespace ZKSmartUnigine {

namespace {

constexpr int kPositionAttribute = 0;
constexpr int kLastMode = 4;

// The engine primitive of each builder mode.
constexpr int kSurfaceModes[kLastMode + 1] = {ObjectDynamic::MODE_POINTS, ObjectDynamic::MODE_LINES,
                                              ObjectDynamic::MODE_LINES, ObjectDynamic::MODE_POINTS,
                                              ObjectDynamic::MODE_TRIANGLES};

// Each offset is the end of the entry before it, with 4 bytes to a float: 0 + 12 = 12, 12 + 4 =
// 16, 16 + 12 = 28.
constexpr ObjectDynamic::Attribute kVertexFormat[] = {
    {0, ObjectDynamic::TYPE_FLOAT, 3},
    {12, ObjectDynamic::TYPE_FLOAT, 1},
    {16, ObjectDynamic::TYPE_FLOAT, 3},
    {28, ObjectDynamic::TYPE_FLOAT, 1},
};

}  // namespace

Ptr<ObjectDynamic> CreateObjectDynamic(int flags) {
    Ptr<ObjectDynamic> object = ObjectDynamic::create(flags);
    HandOverNode(object);
    return object;
}

CZKUNDynamicMesh::CZKUNDynamicMesh(int mode, const ZKSmartFormat::SZKFTGuid& name)
    : object_(CreateObjectDynamic(ObjectDynamic::DYNAMIC_VERTEX | ObjectDynamic::DYNAMIC_INDICES)), mode_(mode) {
    // The range check also keeps the lookup in kSurfaceModes inside its five entries.
    if (mode >= 0 && mode <= kLastMode) {
        object_->setVertexFormat(kVertexFormat, int(std::size(kVertexFormat)));
        object_->setSurfaceMode(kSurfaceModes[mode], 0);
    }
    // A material already made under this name is taken as it is, whatever its parent; CZKUNVirLine
    // relies on this to get its "vir_line" child.
    const Ptr<Unigine::Material> material =
        FindOrInheritMaterial(CZKTLStrTool::CvtWStrToUtf8(name.GetText()), "vir_base");
    if (material) object_->setMaterial(material, "*");
    object_->setProperty("surface_base", "*");
}

void CZKUNDynamicMesh::Clear(int expectedVertexCount) {
    object_->allocateVertex(expectedVertexCount);
    object_->clearVertex();
    object_->clearIndices();
    // A fresh box, so bounds from before the call do not widen the new ones.
    box_ = CZKIMBoundingBox();
}

int CZKUNDynamicMesh::AddPositions(const std::vector<CZKIMPosition>& positions) {
    for (const CZKIMPosition& position : positions) {
        const Unigine::Math::vec3 v = CvtPositionToVec3(position);
        const float values[3] = {v.x, v.y, v.z};
        // If two attribute values came first, vertices 0 and 1 exist: the first two positions go
        // into them and the third appends vertex 2.
        if (vertexCount_ >= object_->getNumVertex()) object_->addVertexFloat(kPositionAttribute, values, 3);
        else object_->setVertexFloat(vertexCount_, kPositionAttribute, values, 3);
        box_.AddPosition(position);
        switch (mode_) {
            case 1:
                // The first position closes no segment. Three positions give the indices 0, 1, 1,
                // 2, and a later call goes on from the last vertex of the previous one.
                if (vertexCount_ > 0) {
                    object_->addIndex(vertexCount_ - 1);
                    object_->addIndex(vertexCount_);
                }
                break;
            case 0:
            case 2:
            case 3:
                object_->addIndex(vertexCount_);
                break;
            // Triangles get no indices here; the caller supplies them through AddIndices.
            default:
                break;
        }
        ++vertexCount_;
    }
    return vertexCount_;
}

int CZKUNDynamicMesh::AddAttribute(int attribute, const std::vector<std::int32_t>& values, int& counter) {
    for (const std::int32_t value : values) {
        // A float holds whole numbers exactly up to 16777216; beyond that, neighbouring values can
        // merge, as 16777217 becomes 16777216.
        const float number = float(value);
        if (counter >= object_->getNumVertex()) object_->addVertexFloat(attribute, &number, 1);
        else object_->setVertexFloat(counter, attribute, &number, 1);
        ++counter;
    }
    return counter;
}

int CZKUNDynamicMesh::AddAttribute1(const std::vector<std::int32_t>& values) {
    return AddAttribute(1, values, attribute1Count_);
}

int CZKUNDynamicMesh::AddAttribute3(const std::vector<std::int32_t>& values) {
    return AddAttribute(3, values, attribute3Count_);
}

int CZKUNDynamicMesh::AddIndices(const std::vector<std::int32_t>& indices) {
    // With {0, 1, 2} and then {0, 2, 3} in mode 4, the second call finds 3 written and 3 present,
    // so it appends and returns 6.
    if (indexCount_ >= object_->getNumIndices()) object_->addIndicesArray(indices.data(), int(indices.size()));
    else object_->setIndicesArray(indices.data(), int(indices.size()));
    indexCount_ += int(indices.size());
    return indexCount_;
}

void CZKUNDynamicMesh::UpdateBounds() {
    const Unigine::Math::WorldBoundBox box = CvtBoundingBoxToWorldBoundBox(box_);
    // With no position written the box is not valid, and the object gets a default one instead of
    // a conversion of it.
    object_->setBoundBox(box.isValid() ? Unigine::Math::BoundBox(box) : Unigine::Math::BoundBox());
    object_->flushVertex();
    object_->flushIndices();
}

}  // namespace ZKSmartUnigine

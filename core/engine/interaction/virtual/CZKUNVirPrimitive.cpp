/*
 * Builds points, lines or a filled polygon in one engine dynamic object and styles them through a
 * material. Callers choose the mode, add vertices, then call Flush, which derives the index list
 * from the mode and the vertices and sends vertices, indices and bounds to the engine. The mode
 * has to be set before vertices are added, because only mode 4 records the outline that Flush cuts
 * into triangles. Colour, size and image go straight to the material.
 */
#include "core/engine/interaction/virtual/CZKUNVirPrimitive.h"

#include <iterator>

#include "core/engine/interaction/virtual/ColorValues.h"
#include "core/engine/wrap/dynamic/CZKUNDynamicMesh.h"
#include "core/engine/wrap/util/MaterialUtils.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "core/engine/wrap/value/ValueConversions.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLStrTool.h"

using Unigine::ObjectDynamic;
using Unigine::Math::vec3;

namespace ZKSmartUnigine {

namespace {

enum { kPositionAttribute = 0, kSizeAttribute = 1, kNormalAttribute = 2 };
constexpr int kPolygonMode = 4;

// Byte offsets within one vertex: three position floats fill bytes 0 to 11, so the size sits at 12
// and the normal at 16. The order has to match the attribute numbers above.
constexpr ObjectDynamic::Attribute kVertexFormat[] = {
    {0, ObjectDynamic::TYPE_FLOAT, 3},
    {12, ObjectDynamic::TYPE_FLOAT, 1},
    {16, ObjectDynamic::TYPE_FLOAT, 3},
    {28, ObjectDynamic::TYPE_FLOAT, 1},
};

// Modes 1 and 2 get equal values in the table, since they differ only in the indices that Flush
// writes.
struct ModeSettings {
    int surfaceMode;
    int primitiveState;
};
// By primitive mode 0-4.
constexpr ModeSettings kModes[] = {
    {ObjectDynamic::MODE_POINTS, 0},    {ObjectDynamic::MODE_LINES, 1},     {ObjectDynamic::MODE_LINES, 1},
    {ObjectDynamic::MODE_POINTS, 2},    {ObjectDynamic::MODE_TRIANGLES, 3},
};

}  // namespace

CZKUNVirPrimitive::CZKUNVirPrimitive()
    : object_(CreateObjectDynamic(ObjectDynamic::DYNAMIC_VERTEX | ObjectDynamic::DYNAMIC_INDICES)) {
    object_->setVertexFormat(kVertexFormat, int(std::size(kVertexFormat)));
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(CZKTLStrTool::GetNewWGuid());
    // The material has to exist before the two mode setters below, which write their states into
    // it.
    SetMaterialGuid(guid);
    object_->setProperty("surface_base", "*");
    SetPrimitiveMode(1);
    SetCoordMode(2);
}

CZKUNVirPrimitive::~CZKUNVirPrimitive() { DeleteNodeTree(object_); }

void CZKUNVirPrimitive::SetPrimitiveMode(int mode) {
    primitiveMode_ = mode;
    // An unknown mode stays stored, so Flush then gives it the plain index list that modes 0, 2
    // and 3 get.
    if (mode < 0 || mode >= int(std::size(kModes))) return;
    object_->setSurfaceMode(kModes[mode].surfaceMode, 0);
    if (material_) material_->setState("primitive", kModes[mode].primitiveState);
}

void CZKUNVirPrimitive::SetImage(const std::wstring& path) {
    if (!material_) return;
    const auto image = Unigine::Image::create(CZKTLStrTool::CvtWStrToUtf8(path).c_str());
    if (!image->isLoaded()) return;
    const int texture = material_->findTexture("vir_image");
    if (texture >= 0) material_->setTextureImage(texture, image);
}

void CZKUNVirPrimitive::SetTransform(const CZKIMTransf& transform) {
    object_->setWorldTransform(CvtTransfToDMat4(transform));
}

int CZKUNVirPrimitive::AddVertex(const CZKIMPosition& position, float size, const CZKIMVector& normal) {
    // The count before the add is the new vertex's index; adding the position raises the count, so
    // the size and normal setters below accept that index.
    const int index = object_->getNumVertex();
    const vec3 point = CvtPositionToVec3(position);
    object_->addVertexFloat(kPositionAttribute, &point.x, 3);
    SetVertexSize(index, size);
    SetVertexNormal(index, normal);
    if (bounds_.isValid()) {
        bounds_.expand(point);
    } else {
        // The first point becomes a box around a sphere of radius 0.01, so a single vertex still
        // has some extent; later points widen it.
        bounds_.set(Unigine::Math::BoundSphere(point, 0.01f));
    }
    if (primitiveMode_ == kPolygonMode) outline_.AddPoint(position);
    return index;
}

int CZKUNVirPrimitive::SetVertices(const std::vector<CZKIMPosition>& positions, const std::vector<int>& sizes) {
    object_->clearVertex();
    object_->allocateVertex(int(positions.size()));
    // Bounds and outline are cleared along with the vertices, since AddVertex only ever grows
    // them.
    bounds_.clear();
    outline_.Clearup();
    for (size_t i = 0; i < positions.size(); ++i)
        AddVertex(positions[i], i < sizes.size() ? float(sizes[i]) : 0.0f, CZKIMVector(0, 0, 1));
    return int(positions.size());
}

bool CZKUNVirPrimitive::HasVertex(int index) const { return index >= 0 && index < object_->getNumVertex(); }

void CZKUNVirPrimitive::SetVertexValues(int index, int attribute, const float* values, int size) {
    if (HasVertex(index)) object_->setVertexFloat(index, attribute, values, size);
}

void CZKUNVirPrimitive::SetVertexPosition(int index, const CZKIMPosition& position) {
    const vec3 point = CvtPositionToVec3(position);
    SetVertexValues(index, kPositionAttribute, &point.x, 3);
}

void CZKUNVirPrimitive::SetVertexNormal(int index, const CZKIMVector& normal) {
    const vec3 value = CvtVectorToVec3(normal);
    SetVertexValues(index, kNormalAttribute, &value.x, 3);
}

void CZKUNVirPrimitive::SetVertexSize(int index, float size) { SetVertexValues(index, kSizeAttribute, &size, 1); }

void CZKUNVirPrimitive::Flush() {
    object_->clearIndices();
    const int count = object_->getNumVertex();
    if (primitiveMode_ == kPolygonMode) {
        // Closing a copy leaves the stored outline open for more points. The triangle indices
        // serve directly as vertex indices, which holds when every vertex was added in mode 4. If
        // the split fails, the list stays empty and nothing is filled.
        ZKIM::GeometryPrimitiveResource::CZKIMPolyline polygon = outline_;
        polygon.SetClosedFlag(true);
        ZKSmartZkg::SZKLGZkgGeoTrangle triangles;
        if (CZKTLGeoTool::SplitePolylineToTrangle(polygon, triangles) && !triangles.indices.empty())
            object_->addIndicesArray(triangles.indices.data(), int(triangles.indices.size()));
    } else if (primitiveMode_ == 1) {
        // Neighbours share a vertex: three vertices give 0, 1, 1, 2. A count of 0 or 1 gives no
        // index.
        for (int i = 0; i + 1 < count; ++i) {
            object_->addIndex(i);
            object_->addIndex(i + 1);
        }
    } else {
        // In mode 2 each pair is its own segment: four vertices give 0-1 and 2-3.
        for (int i = 0; i < count; ++i) object_->addIndex(i);
    }
    object_->setBoundBox(bounds_);
    object_->flushVertex();
    object_->flushIndices();
}

void CZKUNVirPrimitive::SetCoordMode(int mode) {
    coordMode_ = mode;
    if (material_ && mode >= 0 && mode <= 2) material_->setState("coord", mode);
}

void CZKUNVirPrimitive::SetMaterialGuid(const ZKSmartFormat::SZKFTGuid& guid) {
    material_ = FindOrInheritMaterial(CZKTLStrTool::CvtWStrToUtf8(guid.GetText()), "vir_base");
    if (material_) object_->setMaterial(material_, "*");
}

void CZKUNVirPrimitive::SetColor(const ZKSmartZkg::SZKLGZkgClr& colour) {
    if (!material_) return;
    // A material without this parameter yields a negative index, and the colour is dropped.
    const int parameter = material_->findParameter("albedo_color");
    if (parameter >= 0) material_->setParameterFloat4(parameter, CvtColorToVec4(colour));
}

void CZKUNVirPrimitive::SetSize(float size) {
    if (!material_) return;
    const int parameter = material_->findParameter("primitive_size");
    if (parameter >= 0) material_->setParameterFloat(parameter, size);
}

void CZKUNVirPrimitive::SetDepthTest(bool on) {
    if (material_) material_->setDepthTest(on ? 1 : 0);
}

void CZKUNVirPrimitive::SetVisible(bool visible) { object_->setEnabled(visible ? 1 : 0); }

void CZKUNVirPrimitive::SetTwoSided(bool on) {
    if (material_) material_->setTwoSided(on ? 1 : 0);
}

}  // namespace ZKSmartUnigine

/*
 * Copies a dataset file into plain feature records. Load walks the layers and their features,
 * ReadFeature fills a record from the feature the dataset currently stands on, and CvtVariable
 * turns an engine variable into a value tagged with its kind. The features of all layers end up in
 * one list, and one without points is dropped together with its fields. The records hold copies,
 * so they outlive the dataset, which is local to Load.
 */
#include "core/engine/scene/dataset/CZKUNDatasetReader.h"

#include "core/engine/wrap/value/ValueConversions.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Dataset.h"

namespace ZKSmartUnigine {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using Unigine::Variable;

namespace {

// Takes doubles so that float, double and int vectors can share it; float and int widen to double
// without loss.
SZKUNDatasetValue VectorValue(double x, double y, double z) {
    SZKUNDatasetValue value;
    value.kind = SZKUNDatasetValue::KindVector;
    value.vector = CZKIMVector(x, y, z);
    return value;
}

SZKUNDatasetValue Vector4Value(double x, double y, double z, double w) {
    SZKUNDatasetValue value = VectorValue(x, y, z);
    // VectorValue has already set the 3-component kind, so it must be overwritten here, or readers
    // would not know that w is in use.
    value.kind = SZKUNDatasetValue::KindVector4;
    value.w = w;
    return value;
}

SZKUNDatasetValue TransformValue(const Unigine::Math::dmat4& matrix) {
    SZKUNDatasetValue value;
    value.kind = SZKUNDatasetValue::KindTransform;
    value.transform = CvtDMat4ToTransf(matrix);
    return value;
}

void ReadFeature(const Unigine::Ptr<Unigine::Dataset>& dataset, int layer, SZKUNDatasetFeature& feature) {
    for (int field = 0; field < dataset->getNumFields(layer); ++field) {
        const std::wstring name = CZKTLStrTool::CvtUtf8ToWStr(dataset->getFieldName(layer, field));
        if (name.empty()) continue;
        SZKUNDatasetValue value;
        // A value of an unsupported type leaves the field out altogether, so a lookup finds it
        // missing instead of finding a zero. If a layer repeats a name, the last value that
        // converts wins.
        if (CZKUNDatasetReader::CvtVariable(dataset->getFieldValue(layer, field), value))
            feature.fields[name] = value;
    }
    for (int geometry = 0; geometry < dataset->getNumGeometries(layer); ++geometry) {
        if (dataset->getGeometryType(layer, geometry) == Unigine::Dataset::GEOMETRY_NONE) continue;
        Unigine::Vector<Unigine::Math::dvec3> points;
        dataset->getGeometryPoints(layer, geometry, points);
        if (points.empty()) continue;
        // The list is added after both checks above, so no empty list gets into geometries and
        // Load can judge a feature by whether it has any. The reference stays valid because
        // geometries does not grow while it is in use.
        std::vector<CZKIMPosition>& positions = feature.geometries.emplace_back();
        for (const Unigine::Math::dvec3& point : points) positions.push_back(CvtDVec3ToPosition(point));
    }
}

}  // namespace

bool CZKUNDatasetReader::Load(const std::wstring& path) {
    // Cleared before anything can fail, so a failed load does not leave the features of an earlier
    // file behind.
    m_features.clear();
    const Unigine::Ptr<Unigine::Dataset> dataset = Unigine::Dataset::create();
    const std::string file = CZKTLStrTool::CvtWStrToUtf8(CZKTLStrTool::WithForwardSlashes(path));
    if (!dataset->load(file.c_str())) return false;
    for (int layer = 0; layer < dataset->getNumLayers(); ++layer) {
        const std::wstring layerName = CZKTLStrTool::CvtUtf8ToWStr(dataset->getLayerName(layer));
        // Reading starts anew for each layer; nextFeature must then succeed before ReadFeature may
        // ask for fields or geometry.
        dataset->startReading(layer);
        while (dataset->nextFeature(layer)) {
            SZKUNDatasetFeature feature;
            feature.layerName = layerName;
            ReadFeature(dataset, layer, feature);
            if (!feature.geometries.empty()) m_features.push_back(std::move(feature));
        }
    }
    return !m_features.empty();
}

// Each supported type replaces the whole value, so nothing from an earlier use survives in it;
// when the result is false, the value is left as it was.
bool CZKUNDatasetReader::CvtVariable(const Variable& variable, SZKUNDatasetValue& value) {
    switch (variable.getType()) {
        case Variable::INT:
        case Variable::LONG:
        case Variable::FLOAT:
        case Variable::DOUBLE:
            // A fresh value already has the number kind, so only the number is set. A LONG beyond
            // 2^53 can lose its lowest digits as a double.
            value = SZKUNDatasetValue();
            value.number = variable.getDouble();
            return true;
        case Variable::VEC3: {
            const Unigine::Math::vec3 v = variable.getVec3();
            value = VectorValue(v.x, v.y, v.z);
            return true;
        }
        case Variable::DVEC3: {
            const Unigine::Math::dvec3 v = variable.getDVec3();
            value = VectorValue(v.x, v.y, v.z);
            return true;
        }
        case Variable::IVEC3: {
            const Unigine::Math::ivec3 v = variable.getIVec3();
            value = VectorValue(v.x, v.y, v.z);
            return true;
        }
        case Variable::VEC4: {
            const Unigine::Math::vec4 v = variable.getVec4();
            value = Vector4Value(v.x, v.y, v.z, v.w);
            return true;
        }
        case Variable::DVEC4: {
            const Unigine::Math::dvec4 v = variable.getDVec4();
            value = Vector4Value(v.x, v.y, v.z, v.w);
            return true;
        }
        case Variable::IVEC4: {
            const Unigine::Math::ivec4 v = variable.getIVec4();
            value = Vector4Value(v.x, v.y, v.z, v.w);
            return true;
        }
        case Variable::MAT4:
            value = TransformValue(Unigine::Math::dmat4(variable.getMat4()));
            return true;
        case Variable::DMAT4:
            value = TransformValue(variable.getDMat4());
            return true;
        // A quaternion is stored as a rotation matrix, so afterwards it can't be told from a
        // matrix field by its kind.
        case Variable::QUAT:
            value = TransformValue(Unigine::Math::dmat4(variable.getQuat()));
            return true;
        case Variable::STRING:
            value = SZKUNDatasetValue();
            value.kind = SZKUNDatasetValue::KindText;
            value.text = CZKTLStrTool::CvtUtf8ToWStr(variable.getString());
            return true;
        default:
            return false;
    }
}

}  // namespace ZKSmartUnigine

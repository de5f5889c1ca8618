#include "platform/engine/Dataset.h"

#include <mutex>

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>

#include "platform/engine/detail/Paths.h"

namespace Unigine {
namespace detail {

struct GeometryPart {
    int type = Dataset::GEOMETRY_NONE;
    std::vector<Math::dvec3> points;
};

struct LayerCursor {
    OGRLayerH layer = nullptr;
    OGRFeatureH feature = nullptr;
    std::vector<GeometryPart> parts;
    std::string fieldName;
};

struct DatasetSource {
    GDALDatasetH dataset = nullptr;
    std::vector<LayerCursor> layers;
    std::string layerName;

    void close() {
        for (LayerCursor& cursor : layers)
            if (cursor.feature) OGR_F_Destroy(cursor.feature);
        layers.clear();
        if (dataset) GDALClose(dataset);
        dataset = nullptr;
    }
    ~DatasetSource() { close(); }
};

namespace {

// GDAL reports through the engine log while the engine calls it.
void CPL_STDCALL forwardGdalError(CPLErr level, CPLErrorNum, const char* message) {
    if (level >= CE_Failure)
        Log::error("Dataset: %s\n", message);
    else if (level == CE_Warning)
        Log::warning("Dataset: %s\n", message);
}

class GdalErrorScope {
public:
    GdalErrorScope() { CPLPushErrorHandler(forwardGdalError); }
    ~GdalErrorScope() { CPLPopErrorHandler(); }
};

void appendPoints(OGRGeometryH geometry, GeometryPart& part) {
    const int count = OGR_G_GetPointCount(geometry);
    for (int i = 0; i < count; ++i)
        part.points.emplace_back(OGR_G_GetX(geometry, i), OGR_G_GetY(geometry, i), OGR_G_GetZ(geometry, i));
}

void splitGeometry(OGRGeometryH geometry, std::vector<GeometryPart>& parts) {
    if (!geometry) return;
    const OGRwkbGeometryType type = wkbFlatten(OGR_G_GetGeometryType(geometry));
    GeometryPart part;
    switch (type) {
        case wkbPoint:
            part.type = Dataset::GEOMETRY_POINT;
            appendPoints(geometry, part);
            parts.push_back(part);
            return;
        case wkbLineString:
            part.type = Dataset::GEOMETRY_LINE;
            appendPoints(geometry, part);
            parts.push_back(part);
            return;
        case wkbPolygon:
            part.type = Dataset::GEOMETRY_POLYGON;
            if (OGR_G_GetGeometryCount(geometry) > 0) appendPoints(OGR_G_GetGeometryRef(geometry, 0), part);
            parts.push_back(part);
            return;
        case wkbMultiPoint:
        case wkbMultiLineString:
        case wkbMultiPolygon:
        case wkbGeometryCollection:
            for (int i = 0; i < OGR_G_GetGeometryCount(geometry); ++i)
                splitGeometry(OGR_G_GetGeometryRef(geometry, i), parts);
            return;
        default:
            parts.push_back(part);
            return;
    }
}

LayerCursor* cursorOf(DatasetSource& source, int layer, const char* what) {
    if (layer >= 0 && size_t(layer) < source.layers.size()) return &source.layers[size_t(layer)];
    Log::error("Dataset::%s(): bad layer number %d\n", what, layer);
    return nullptr;
}

const GeometryPart* partOf(DatasetSource& source, int layer, int geometry, const char* what) {
    LayerCursor* cursor = cursorOf(source, layer, what);
    if (!cursor) return nullptr;
    if (geometry >= 0 && size_t(geometry) < cursor->parts.size()) return &cursor->parts[size_t(geometry)];
    Log::error("Dataset::%s(): bad geometry number %d\n", what, geometry);
    return nullptr;
}

}  // namespace
}  // namespace detail

Dataset::Dataset() : source_(std::make_unique<detail::DatasetSource>()) {}
Dataset::~Dataset() = default;

Ptr<Dataset> Dataset::create() {
    return Ptr<Dataset>::adopt(new Dataset);
}

int Dataset::load(const char* path) {
    static std::once_flag registered;
    std::call_once(registered, [] { GDALAllRegister(); });
    detail::GdalErrorScope errors;
    source_->close();
    const std::string resolved = detail::resolveExisting(path);
    source_->dataset =
        GDALOpenEx(resolved.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    if (!source_->dataset) {
        Log::error("Dataset::load(): can't open \"%s\" as vector data\n", resolved.c_str());
        return 0;
    }
    const int count = GDALDatasetGetLayerCount(source_->dataset);
    source_->layers.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        source_->layers[size_t(i)].layer = GDALDatasetGetLayer(source_->dataset, i);
    return 1;
}

int Dataset::getNumLayers() const {
    return int(source_->layers.size());
}

const char* Dataset::getLayerName(int layer) const {
    const detail::LayerCursor* cursor = detail::cursorOf(*source_, layer, "getLayerName");
    if (!cursor) return "";
    source_->layerName = OGR_L_GetName(cursor->layer);
    return source_->layerName.c_str();
}

int Dataset::startReading(int layer) {
    detail::LayerCursor* cursor = detail::cursorOf(*source_, layer, "startReading");
    if (!cursor) return 0;
    if (cursor->feature) OGR_F_Destroy(cursor->feature);
    cursor->feature = nullptr;
    cursor->parts.clear();
    OGR_L_ResetReading(cursor->layer);
    return 1;
}

int Dataset::nextFeature(int layer) {
    detail::LayerCursor* cursor = detail::cursorOf(*source_, layer, "nextFeature");
    if (!cursor) return 0;
    detail::GdalErrorScope errors;
    if (cursor->feature) OGR_F_Destroy(cursor->feature);
    cursor->parts.clear();
    cursor->feature = OGR_L_GetNextFeature(cursor->layer);
    if (!cursor->feature) return 0;
    detail::splitGeometry(OGR_F_GetGeometryRef(cursor->feature), cursor->parts);
    return 1;
}

int Dataset::getNumFields(int layer) const {
    const detail::LayerCursor* cursor = detail::cursorOf(*source_, layer, "getNumFields");
    return cursor && cursor->feature ? OGR_F_GetFieldCount(cursor->feature) : 0;
}

const char* Dataset::getFieldName(int layer, int field) const {
    detail::LayerCursor* cursor = detail::cursorOf(*source_, layer, "getFieldName");
    if (!cursor) return "";
    if (!cursor->feature || field < 0 || field >= OGR_F_GetFieldCount(cursor->feature)) {
        Log::error("Dataset::getFieldName(): bad field number %d\n", field);
        return "";
    }
    cursor->fieldName = OGR_Fld_GetNameRef(OGR_F_GetFieldDefnRef(cursor->feature, field));
    return cursor->fieldName.c_str();
}

Variable Dataset::getFieldValue(int layer, int field) const {
    const detail::LayerCursor* cursor = detail::cursorOf(*source_, layer, "getFieldValue");
    if (!cursor) return Variable();
    if (!cursor->feature || field < 0 || field >= OGR_F_GetFieldCount(cursor->feature)) {
        Log::error("Dataset::getFieldValue(): bad field number %d\n", field);
        return Variable();
    }
    if (!OGR_F_IsFieldSetAndNotNull(cursor->feature, field)) return Variable();
    switch (OGR_Fld_GetType(OGR_F_GetFieldDefnRef(cursor->feature, field))) {
        case OFTInteger:
            return Variable(OGR_F_GetFieldAsInteger(cursor->feature, field));
        case OFTInteger64:
            return Variable((long long)OGR_F_GetFieldAsInteger64(cursor->feature, field));
        case OFTReal:
            return Variable(OGR_F_GetFieldAsDouble(cursor->feature, field));
        case OFTString:
            return Variable(OGR_F_GetFieldAsString(cursor->feature, field));
        default:
            return Variable();
    }
}

int Dataset::getNumGeometries(int layer) const {
    const detail::LayerCursor* cursor = detail::cursorOf(*source_, layer, "getNumGeometries");
    return cursor ? int(cursor->parts.size()) : 0;
}

int Dataset::getGeometryType(int layer, int geometry) const {
    const detail::GeometryPart* part = detail::partOf(*source_, layer, geometry, "getGeometryType");
    return part ? part->type : GEOMETRY_NONE;
}

int Dataset::getGeometryPoints(int layer, int geometry, Vector<Math::dvec3>& points) const {
    const detail::GeometryPart* part = detail::partOf(*source_, layer, geometry, "getGeometryPoints");
    if (!part) return 0;
    points = part->points;
    return 1;
}

}  // namespace Unigine

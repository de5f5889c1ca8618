/*
 * Reads vector files through GDAL one feature at a time per layer. Opening fills one cursor per
 * layer; nextFeature moves a cursor on and flattens the geometry into simple parts, and the field
 * getters then answer from the feature that cursor holds. Layers advance independently, but
 * opening another file drops all cursors at once.
 */
#include "platform/engine/vector/GdalVectorSource.h"

#include <mutex>

#include <cpl_error.h>

namespace Unigine::vector {

namespace {

// Failures and fatal errors arrive as errors and warnings as warnings; debug messages match
// neither branch and are dropped. The sink travels as the handler's user data and is called as is,
// so it must not be null.
void CPL_STDCALL forwardGdalMessage(CPLErr level, CPLErrorNum, const char* message) {
    const auto sink = reinterpret_cast<MessageSink>(CPLGetErrorHandlerUserData());
    if (level >= CE_Failure)
        sink(true, message);
    else if (level == CE_Warning)
        sink(false, message);
}

// GDAL reports to the sink while the source calls it.
class MessageScope {
public:
    explicit MessageScope(MessageSink sink) { CPLPushErrorHandlerEx(forwardGdalMessage, reinterpret_cast<void*>(sink)); }
    // Pops the handler pushed by the constructor, so scopes must end in reverse order of creation;
    // a copied scope would pop one handler too many.
    ~MessageScope() { CPLPopErrorHandler(); }
    MessageScope(const MessageScope&) = delete;
    MessageScope& operator=(const MessageScope&) = delete;
};

void appendPoints(OGRGeometryH geometry, GeometryPart& part) {
    const int count = OGR_G_GetPointCount(geometry);
    // Z comes back as 0 for two-dimensional geometry, so points always have three coordinates.
    for (int i = 0; i < count; ++i)
        part.points.push_back({OGR_G_GetX(geometry, i), OGR_G_GetY(geometry, i), OGR_G_GetZ(geometry, i)});
}

void splitGeometry(OGRGeometryH geometry, std::vector<GeometryPart>& parts) {
    if (!geometry) return;
    GeometryPart part;
    // wkbFlatten strips the Z and M variants from the type, so a 3D point takes the same case as a
    // flat one.
    switch (wkbFlatten(OGR_G_GetGeometryType(geometry))) {
        case wkbPoint:
            part.type = kPointGeometry;
            appendPoints(geometry, part);
            break;
        case wkbLineString:
            part.type = kLineGeometry;
            appendPoints(geometry, part);
            break;
        case wkbPolygon:
            part.type = kPolygonGeometry;
            // Ring 0 is the outer ring and holes are left out. A polygon without rings still
            // yields a part, with no points.
            if (OGR_G_GetGeometryCount(geometry) > 0) appendPoints(OGR_G_GetGeometryRef(geometry, 0), part);
            break;
        case wkbMultiPoint:
        case wkbMultiLineString:
        case wkbMultiPolygon:
        case wkbGeometryCollection:
            // Containers recurse and return without adding a part of their own: a collection of
            // one point and a multipolygon of two polygons gives three parts.
            for (int i = 0; i < OGR_G_GetGeometryCount(geometry); ++i)
                splitGeometry(OGR_G_GetGeometryRef(geometry, i), parts);
            return;
        default:
            break;
    }
    parts.push_back(std::move(part));
}

}  // namespace

GdalVectorSource::GdalVectorSource(MessageSink sink) : sink_(sink) {
    // Drivers are registered once per process, however many sources are made and on whichever
    // threads.
    static std::once_flag registered;
    std::call_once(registered, [] { GDALAllRegister(); });
}

GdalVectorSource::~GdalVectorSource() {
    close();
}

void GdalVectorSource::dropFeature(LayerCursor& cursor) {
    if (cursor.feature) OGR_F_Destroy(cursor.feature);
    cursor.feature = nullptr;
    cursor.parts.clear();
}

void GdalVectorSource::close() {
    // Features are destroyed before the dataset they came from is closed. The layer handles belong
    // to the dataset, so the cursors are cleared too.
    for (LayerCursor& cursor : layers_) dropFeature(cursor);
    layers_.clear();
    if (dataset_) GDALClose(dataset_);
    dataset_ = nullptr;
}

bool GdalVectorSource::open(const std::string& path) {
    const MessageScope messages(sink_);
    // The old file is closed first, so a failed open leaves the source with no layers rather than
    // with the earlier file.
    close();
    dataset_ = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    if (!dataset_) return false;
    layers_.resize(size_t(GDALDatasetGetLayerCount(dataset_)));
    for (size_t i = 0; i < layers_.size(); ++i) layers_[i].layer = GDALDatasetGetLayer(dataset_, int(i));
    return true;
}

int GdalVectorSource::layerCount() const {
    return int(layers_.size());
}

std::string GdalVectorSource::layerName(int layer) const {
    return OGR_L_GetName(layers_[size_t(layer)].layer);
}

void GdalVectorSource::rewind(int layer) {
    LayerCursor& cursor = layers_[size_t(layer)];
    dropFeature(cursor);
    OGR_L_ResetReading(cursor.layer);
}

bool GdalVectorSource::nextFeature(int layer) {
    const MessageScope messages(sink_);
    LayerCursor& cursor = layers_[size_t(layer)];
    // The old feature and its parts go before the read, so after the last feature the cursor is
    // empty and fieldCount gives 0.
    dropFeature(cursor);
    cursor.feature = OGR_L_GetNextFeature(cursor.layer);
    if (!cursor.feature) return false;
    // A feature without geometry still counts as read; its parts just stay empty.
    splitGeometry(OGR_F_GetGeometryRef(cursor.feature), cursor.parts);
    return true;
}

int GdalVectorSource::fieldCount(int layer) const {
    const OGRFeatureH feature = layers_[size_t(layer)].feature;
    return feature ? OGR_F_GetFieldCount(feature) : 0;
}

std::string GdalVectorSource::fieldName(int layer, int field) const {
    // Needs a current feature, since the definition is taken from it and not from the layer.
    return OGR_Fld_GetNameRef(OGR_F_GetFieldDefnRef(layers_[size_t(layer)].feature, field));
}

FieldValue GdalVectorSource::fieldValue(int layer, int field) const {
    const OGRFeatureH feature = layers_[size_t(layer)].feature;
    if (!OGR_F_IsFieldSetAndNotNull(feature, field)) return {};
    switch (OGR_Fld_GetType(OGR_F_GetFieldDefnRef(feature, field))) {
        case OFTInteger:
            return OGR_F_GetFieldAsInteger(feature, field);
        case OFTInteger64:
            // The cast selects the variant's 64-bit alternative explicitly, whatever type GDAL
            // uses for its own.
            return static_cast<long long>(OGR_F_GetFieldAsInteger64(feature, field));
        case OFTReal:
            return OGR_F_GetFieldAsDouble(feature, field);
        case OFTString:
            // Copied because GDAL owns the returned text, which does not outlive the feature.
            return std::string(OGR_F_GetFieldAsString(feature, field));
        default:
            // Dates, lists and binary fields end here and look the same as an unset field.
            return {};
    }
}

const std::vector<GeometryPart>& GdalVectorSource::parts(int layer) const {
    // The reference stays usable, but the next nextFeature or rewind of this layer empties the
    // vector, and open destroys it.
    return layers_[size_t(layer)].parts;
}

}  // namespace Unigine::vector

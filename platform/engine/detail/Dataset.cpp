/*
 * Gives access to the layers, fields and geometry of a vector file through a reader that load()
 * creates on first use. After load(), startReading() rewinds a layer and nextFeature() steps
 * through it; the field and geometry getters take no feature number. They check their indices
 * through hasLayer(), hasField() and partOf(), which log the calling method's name, and return an
 * empty result on a bad index. The reader and the returned name strings live in DatasetSource.
 */
#include "platform/engine/Dataset.h"

#include <memory>
#include <string>
#include <type_traits>
#include <variant>

#include "platform/engine/detail/Paths.h"
#include "platform/engine/detail/VectorLibrary.h"

namespace Unigine {

// getGeometryType() returns the reader's type number unconverted, so the two sets of constants
// must stay equal.
static_assert(Dataset::GEOMETRY_NONE == vector::kNoGeometry && Dataset::GEOMETRY_POINT == vector::kPointGeometry &&
              Dataset::GEOMETRY_LINE == vector::kLineGeometry && Dataset::GEOMETRY_POLYGON == vector::kPolygonGeometry);

namespace detail {

struct DatasetSource {
    std::unique_ptr<vector::VectorSource> reader;
    // Holds the text behind the pointer getLayerName() returns, which is good until the next
    // successful call; fieldName does the same for getFieldName().
    std::string layerName;
    std::string fieldName;
};

namespace {

// The reader's messages go to the engine log.
void logReaderMessage(bool error, const char* message) {
    if (error)
        Log::error("Dataset: %s\n", message);
    else
        Log::warning("Dataset: %s\n", message);
}

// Also fails when no reader exists yet, so callers may use source.reader freely after a true
// result.
bool hasLayer(const DatasetSource& source, int layer, const char* what) {
    if (source.reader && layer >= 0 && layer < source.reader->layerCount()) return true;
    Log::error("Dataset::%s(): bad layer number %d\n", what, layer);
    return false;
}

bool hasField(const DatasetSource& source, int layer, int field, const char* what) {
    // The layer is checked first because fieldCount() is asked about that layer.
    if (!hasLayer(source, layer, what)) return false;
    if (field >= 0 && field < source.reader->fieldCount(layer)) return true;
    Log::error("Dataset::%s(): bad field number %d\n", what, field);
    return false;
}

// Returns a pointer into the reader's own list, or null after logging. The callers use it at once
// and do not keep it.
const vector::GeometryPart* partOf(const DatasetSource& source, int layer, int geometry, const char* what) {
    if (!hasLayer(source, layer, what)) return nullptr;
    const std::vector<vector::GeometryPart>& parts = source.reader->parts(layer);
    if (geometry >= 0 && size_t(geometry) < parts.size()) return &parts[size_t(geometry)];
    Log::error("Dataset::%s(): bad geometry number %d\n", what, geometry);
    return nullptr;
}

}  // namespace
}  // namespace detail

Dataset::Dataset() : source_(std::make_unique<detail::DatasetSource>()) {}
// Defaulted here, where DatasetSource is a complete type and can be deleted.
Dataset::~Dataset() = default;

Ptr<Dataset> Dataset::create() {
    return Ptr<Dataset>::adopt(new Dataset);
}

int Dataset::load(const char* path) {
    // The reader is kept for later loads. If creating it fails, the pointer stays null and the
    // next load() tries again.
    if (!source_->reader) {
        std::string failure;
        source_->reader.reset(detail::createVectorSource(detail::logReaderMessage, failure));
        if (!source_->reader) {
            Log::error("Dataset::load(): no vector reader: %s\n", failure.c_str());
            return 0;
        }
    }
    const std::string resolved = detail::resolveExisting(path);
    if (!source_->reader->open(resolved)) {
        Log::error("Dataset::load(): can't open \"%s\" as vector data\n", resolved.c_str());
        return 0;
    }
    return 1;
}

int Dataset::getNumLayers() const {
    return source_->reader ? source_->reader->layerCount() : 0;
}

const char* Dataset::getLayerName(int layer) const {
    if (!detail::hasLayer(*source_, layer, "getLayerName")) return "";
    source_->layerName = source_->reader->layerName(layer);
    return source_->layerName.c_str();
}

int Dataset::startReading(int layer) {
    if (!detail::hasLayer(*source_, layer, "startReading")) return 0;
    // Puts the layer back to its start, so the same layer can be walked more than once.
    source_->reader->rewind(layer);
    return 1;
}

int Dataset::nextFeature(int layer) {
    if (!detail::hasLayer(*source_, layer, "nextFeature")) return 0;
    return source_->reader->nextFeature(layer) ? 1 : 0;
}

int Dataset::getNumFields(int layer) const {
    return detail::hasLayer(*source_, layer, "getNumFields") ? source_->reader->fieldCount(layer) : 0;
}

const char* Dataset::getFieldName(int layer, int field) const {
    if (!detail::hasField(*source_, layer, field, "getFieldName")) return "";
    source_->fieldName = source_->reader->fieldName(layer, field);
    return source_->fieldName.c_str();
}

Variable Dataset::getFieldValue(int layer, int field) const {
    if (!detail::hasField(*source_, layer, field, "getFieldValue")) return Variable();
    // Picks the conversion by the type the reader's value holds: no value gives an empty Variable,
    // a string is passed as C text, and other types go to the matching Variable constructor. The
    // branches are constexpr so that the last one is not compiled for the first two types.
    return std::visit(
        [](const auto& value) {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, std::monostate>)
                return Variable();
            else if constexpr (std::is_same_v<Value, std::string>)
                return Variable(value.c_str());
            else
                return Variable(value);
        },
        source_->reader->fieldValue(layer, field));
}

int Dataset::getNumGeometries(int layer) const {
    // Layers without parts and bad layer numbers both give 0; the latter also logs an error.
    return detail::hasLayer(*source_, layer, "getNumGeometries") ? int(source_->reader->parts(layer).size()) : 0;
}

int Dataset::getGeometryType(int layer, int geometry) const {
    const vector::GeometryPart* part = detail::partOf(*source_, layer, geometry, "getGeometryType");
    return part ? part->type : GEOMETRY_NONE;
}

int Dataset::getGeometryPoints(int layer, int geometry, Vector<Math::dvec3>& points) const {
    const vector::GeometryPart* part = detail::partOf(*source_, layer, geometry, "getGeometryPoints");
    // On a bad index the caller's points stay as they were; on success their old contents are
    // replaced, even by an empty list.
    if (!part) return 0;
    points.clear();
    points.reserve(part->points.size());
    for (const auto& [x, y, z] : part->points) points.emplace_back(x, y, z);
    return 1;
}

}  // namespace Unigine

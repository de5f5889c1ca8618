#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Base.h"
#include "platform/engine/MathLib.h"

namespace Unigine {

namespace detail {
struct DatasetSource;
}

// Vector data read through GDAL/OGR, a feature at a time per layer. A feature's
// geometry is split into parts: points, lines and polygons (outer ring).
class Dataset : public detail::SelfHandle {
public:
    enum { GEOMETRY_NONE = 0, GEOMETRY_POINT = 1, GEOMETRY_LINE = 2, GEOMETRY_POLYGON = 3 };

    static Ptr<Dataset> create();
    ~Dataset();

    int load(const char* path);
    int getNumLayers() const;
    const char* getLayerName(int layer) const;
    // Rewinds the layer; then nextFeature reads its features in order (1 while one is read).
    int startReading(int layer);
    int nextFeature(int layer);

    // Of the feature last read on the layer; numbers out of range log and give empty values.
    int getNumFields(int layer) const;
    const char* getFieldName(int layer, int field) const;
    // Integers (type 0), 64-bit integers (1), reals (3) and strings (16); other
    // field types and unset fields give an empty Variable.
    Variable getFieldValue(int layer, int field) const;
    int getNumGeometries(int layer) const;
    int getGeometryType(int layer, int geometry) const;
    int getGeometryPoints(int layer, int geometry, Vector<Math::dvec3>& points) const;

private:
    Dataset();
    std::unique_ptr<detail::DatasetSource> source_;
};

}  // namespace Unigine

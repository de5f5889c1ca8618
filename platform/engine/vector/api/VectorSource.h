#pragma once

#include <array>
#include <string>
#include <variant>
#include <vector>

namespace Unigine::vector {

// The kinds of a geometry part, numbered as Dataset's GEOMETRY_ constants.
enum GeometryType { kNoGeometry = 0, kPointGeometry = 1, kLineGeometry = 2, kPolygonGeometry = 3 };

// One part of a feature's geometry: a point, a line or a polygon's outer ring;
// a part of another kind has no points.
struct GeometryPart
{
    int type = kNoGeometry;
    std::vector<std::array<double, 3>> points;
};

// A field's value: unset (or of another type), an integer, a 64-bit integer, a real or a string.
using FieldValue = std::variant<std::monostate, int, long long, double, std::string>;

// Receives what the reader reports while it reads: an error (true) or a warning (false).
using MessageSink = void (*)(bool error, const char* message);

// A vector file opened read-only, read a feature at a time per layer, made by
// the vector library (PlatformEngineVector) through its entry
// kCreateVectorSourceEntry. The caller checks layer and field numbers.
class VectorSource
{
public:
    virtual ~VectorSource() = default;

    // Closes the file opened before; false when the file is no vector data.
    virtual bool open(const std::string& path) = 0;
    virtual int layerCount() const = 0;
    virtual std::string layerName(int layer) const = 0;
    // Back before the layer's first feature.
    virtual void rewind(int layer) = 0;
    // Reads the layer's next feature and splits its geometry; false after the last.
    virtual bool nextFeature(int layer) = 0;

    // Of the feature last read; no fields without one.
    virtual int fieldCount(int layer) const = 0;
    virtual std::string fieldName(int layer, int field) const = 0;
    virtual FieldValue fieldValue(int layer, int field) const = 0;
    virtual const std::vector<GeometryPart>& parts(int layer) const = 0;
};

// The library's entry, a C function: a new source reporting to the sink.
constexpr const char* kCreateVectorSourceEntry = "ZkEngineCreateVectorSource";
using CreateVectorSourceFunction = VectorSource* (*)(MessageSink sink);

}  // namespace Unigine::vector

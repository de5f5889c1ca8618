/*
 * Declares the GDAL reader as a set of per-layer cursors over one dataset. A successful open must
 * come before any call that takes a layer number, and nextFeature before reading fields or parts.
 */
#pragma once

#include <string>
#include <vector>

#include <gdal.h>
#include <ogr_api.h>

#include "platform/engine/vector/api/VectorSource.h"

namespace Unigine::vector {

// A vector file read through GDAL/OGR; GDAL's messages go to the sink while it reads.
class GdalVectorSource final : public VectorSource
{
public:
    explicit GdalVectorSource(MessageSink sink);
    ~GdalVectorSource() override;
    // The source owns its dataset and features, so a copy would release them twice.
    GdalVectorSource(const GdalVectorSource&) = delete;
    GdalVectorSource& operator=(const GdalVectorSource&) = delete;

    bool open(const std::string& path) override;
    int layerCount() const override;
    std::string layerName(int layer) const override;
    void rewind(int layer) override;
    bool nextFeature(int layer) override;
    int fieldCount(int layer) const override;
    std::string fieldName(int layer, int field) const override;
    FieldValue fieldValue(int layer, int field) const override;
    const std::vector<GeometryPart>& parts(int layer) const override;

private:
    struct LayerCursor
    {
        OGRLayerH layer = nullptr;
        // Owned by the cursor and released by dropFeature; null before the first read and after
        // the last.
        OGRFeatureH feature = nullptr;
        std::vector<GeometryPart> parts;
    };

    void close();
    void dropFeature(LayerCursor& cursor);

    MessageSink sink_;
    GDALDatasetH dataset_ = nullptr;
    // Indexed by layer number, in the dataset's order.
    std::vector<LayerCursor> layers_;
};

}  // namespace Unigine::vector

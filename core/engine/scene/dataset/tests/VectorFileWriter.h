/*
 * Produces small vector files for tests through the GDAL C interface. The constructor creates the
 * dataset, AddLayer creates a layer with a fixed set of fields and makes it current, and Add
 * writes records to that layer by field index. The destructor closes the dataset, which completes
 * the file, so a reader should open it only afterwards. A failed creation leaves the dataset null
 * and surfaces as false from AddLayer.
 */
#pragma once

#include <string>
#include <vector>

#include <gdal.h>
#include <ogr_api.h>

// Writes a vector file through GDAL/OGR: layers of 2.5D polygons with the
// import's attribute fields, one feature per call of Add on the last layer.
class VectorFileWriter {
public:
    struct Feature {
        std::string type;
        std::string name;
        double x = 0.0, y = 0.0;
        double red = 0.0, green = 0.0, blue = 0.0;
        // The outer ring, closed by the writer; empty for a feature without geometry.
        std::vector<std::vector<double>> ring;
    };

    VectorFileWriter(const std::string& path, const char* driverName) {
        GDALAllRegister();
        if (GDALDriverH driver = GDALGetDriverByName(driverName))
            m_dataset = GDALCreate(driver, path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    }
    ~VectorFileWriter() {
        if (m_dataset) GDALClose(m_dataset);
    }
    // The destructor closes the handle, so a copy would close the same dataset twice.
    VectorFileWriter(const VectorFileWriter&) = delete;
    VectorFileWriter& operator=(const VectorFileWriter&) = delete;

    bool AddLayer(const char* name) {
        m_layer = m_dataset ? GDALDatasetCreateLayer(m_dataset, name, nullptr, wkbPolygon25D, nullptr) : nullptr;
        if (!m_layer) return false;
        // The order of creation fixes the indices Add relies on: 0 and 1 are the texts, 2 to 6 the
        // numbers.
        for (const char* field : {"ZK_TYPE", "ZK_NAME"}) AddField(field, OFTString);
        for (const char* field : {"ZK_POS_X", "ZK_POS_Y", "ZK_CLR_R", "ZK_CLR_G", "ZK_CLR_B"}) AddField(field, OFTReal);
        return true;
    }

    // Needs a layer from a successful AddLayer, and three coordinates in every ring point.
    bool Add(const Feature& feature) {
        OGRFeatureH record = OGR_F_Create(OGR_L_GetLayerDefn(m_layer));
        OGR_F_SetFieldString(record, 0, feature.type.c_str());
        OGR_F_SetFieldString(record, 1, feature.name.c_str());
        const double numbers[] = {feature.x, feature.y, feature.red, feature.green, feature.blue};
        for (int i = 0; i < 5; ++i) OGR_F_SetFieldDouble(record, 2 + i, numbers[i]);
        if (!feature.ring.empty()) {
            OGRGeometryH ring = OGR_G_CreateGeometry(wkbLinearRing);
            for (const std::vector<double>& point : feature.ring) OGR_G_AddPoint(ring, point[0], point[1], point[2]);
            const std::vector<double>& first = feature.ring.front();
            // Repeats the first point, since a polygon ring has to end where it began.
            OGR_G_AddPoint(ring, first[0], first[1], first[2]);
            OGRGeometryH polygon = OGR_G_CreateGeometry(wkbPolygon25D);
            // The "Directly" calls hand over ownership: the polygon takes the ring and the record
            // takes the polygon, so destroying the record frees all three.
            OGR_G_AddGeometryDirectly(polygon, ring);
            OGR_F_SetGeometryDirectly(record, polygon);
        }
        const bool written = OGR_L_CreateFeature(m_layer, record) == OGRERR_NONE;
        OGR_F_Destroy(record);
        return written;
    }

private:
    void AddField(const char* name, OGRFieldType type) {
        OGRFieldDefnH field = OGR_Fld_Create(name, type);
        // The layer keeps its own copy of the definition, which is why it can be destroyed right
        // after. The 1 lets the driver adjust a field it cannot represent exactly.
        OGR_L_CreateField(m_layer, field, 1);
        OGR_Fld_Destroy(field);
    }

    GDALDatasetH m_dataset = nullptr;
    // Owned by the dataset; replaced by each AddLayer.
    OGRLayerH m_layer = nullptr;
};

// A square of the given side with its lower corner at (x, y), at height z.
inline std::vector<std::vector<double>> Square(double x, double y, double side, double z = 0.0) {
    // Four corners counterclockwise, without the closing point: Square(5, 5, 1, 3) gives (5,5,3),
    // (6,5,3), (6,6,3), (5,6,3).
    return {{x, y, z}, {x + side, y, z}, {x + side, y + side, z}, {x, y + side, z}};
}

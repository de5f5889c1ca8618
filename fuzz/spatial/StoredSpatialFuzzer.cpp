// Stored spatial objects from arbitrary bytes: a refused form gives null, an
// accepted one must answer searches without reading outside its arrays.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/tool/util/spatial/SpatialFactory.h"
#include "platform/format/CZKFTReadBufferInStream.h"
#include "platform/format/CZKFTSerialReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZKSmartFormat::CZKFTReadBufferInStream stream(data, int64_t(size));
    ZKSmartSerial::CZKFTSerialReader reader(&stream);
    glm::SpatialArchive archive;
    archive.reader = &reader;
    archive.source = &stream;
    auto spatial = glm::ReadStoredSpatial(archive);
    if (!spatial) return 0;

    const glm::Box3<double> everything({-1e30, -1e30, -1e30}, {1e30, 1e30, 1e30});
    std::vector<uint32_t> elements;
    spatial->SearchByBox(everything, elements);
    std::vector<uint8_t> flags;
    glm::Vec3<double> point;
    spatial->SearchByRay({0, 0, 0}, {0.6, 0.8, 0}, elements, nullptr, point, 1e30);
    spatial->SearchByRay({0, 0, 0}, {0, 0.6, 0.8}, elements, &flags, point, 1e30);
    return 0;
}

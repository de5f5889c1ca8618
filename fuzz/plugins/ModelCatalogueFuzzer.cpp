// Reads arbitrary bytes as the model library's list and download-path
// replies, and every list item as a template record.
#include <cstddef>
#include <cstdint>

#include <QJsonValue>

#include "plugins/editor/core/ModelLibraryRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), int(size));
    const Terrix::SCatalogueReply reply = Terrix::parseCatalogueReply(body);
    for (const QJsonValue& item : reply.list) {
        const Terrix::ModelRecord record = Terrix::recordFromJson(item.toObject());
        Terrix::categoryOfLabel(record.label);
        Terrix::isPathElement(record.name);
        Terrix::isWebUrl(record.thumbnailPath);
    }
    QString path;
    QString error;
    Terrix::parseDownloadPath(body, path, error);
    return 0;
}

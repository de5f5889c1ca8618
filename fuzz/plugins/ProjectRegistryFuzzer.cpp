// Reads arbitrary bytes as the local project registry's file, as its start
// does, and writes the decoded entries back encoded.
#include <cstddef>
#include <cstdint>

#include <QJsonArray>

#include "plugins/home/ProjectRegistryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QJsonArray stored;
    QString error;
    if (!HalvoEditor::ParseJsonArray(QByteArray(reinterpret_cast<const char*>(data), int(size)), stored, error))
        return 0;
    QJsonArray entries;
    HalvoEditor::DecodeJsonArray(stored, entries);
    for (const QJsonValue& entry : entries)
        (void)HalvoEditor::JsonObjectToStrMap(entry.toObject().value("customMap").toObject());
    QJsonArray encoded;
    HalvoEditor::EncodeJsonArray(entries, encoded);
    return 0;
}

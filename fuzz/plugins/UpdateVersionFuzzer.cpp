// Reads arbitrary bytes as the update service's answer to the version request.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVersionNumber>

#include <cstddef>
#include <cstdint>

#include "plugins/sdk/updater/UpdateVersion.h"

// Parses the input as JSON and hands its top-level object, empty for malformed text or an array,
// to ReadUpdateVersion, whose accepted version string is then parsed; leaks with libQt5Core frames
// are not reported.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt5Core.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QJsonObject reply =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), int(size))).object();
    UpdateVersion version;
    if (ReadUpdateVersion(reply, version)) (void)QVersionNumber::fromString(version.version);
    return 0;
}

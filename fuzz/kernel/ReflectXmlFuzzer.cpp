// Reflect.xml as the reflection registry reads it.
#include <cstddef>
#include <cstdint>

#include "framework/kernel/ReflectXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QMap<QString, QORA::SReflectKey> instances;
    QString error;
    QORA::ParseReflectXml(QByteArray(reinterpret_cast<const char*>(data), int(size)), instances, error);
    return 0;
}

// Reads arbitrary bytes as the login cache, whose passwords are sealed under
// a key of a temporary folder, as the login window does at its start.
#include <QByteArray>
#include <QDir>

#include <cstddef>
#include <cstdint>

#include "plugins/sdk/CDataProtector.h"
#include "plugins/sdk/LoginCache.h"

// Qt 5.15's JSON parser leaks the array or object of a key given twice in one
// object; only Qt allocates here, so leaks through Qt's own frames are left to Qt.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt5Core.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static HalvoPlugin::CDataProtector protector(QDir::tempPath() + "/login_cache_fuzzer.key");
    const QByteArray document(reinterpret_cast<const char*>(data), int(size));
    for (const HalvoPlugin::LoginCacheEntry& entry : HalvoPlugin::ParseLoginCache(document, protector))
        (void)entry.passwd.size();
    return 0;
}

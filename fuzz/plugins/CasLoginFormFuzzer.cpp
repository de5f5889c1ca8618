// Reads arbitrary bytes as the login service's form page and its answer page.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "plugins/sdk/CasLoginPages.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt5XmlPatterns.so\nleak:libQt5Core.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray page(reinterpret_cast<const char*>(data), int(size));
    HalvoPlugin::CasLoginForm form;
    if (HalvoPlugin::ParseCasLoginForm(page, form))
        (void)HalvoPlugin::LoginFormBody(form, "user", "password");
    HalvoPlugin::CheckCasLoginResult(page);
    return 0;
}

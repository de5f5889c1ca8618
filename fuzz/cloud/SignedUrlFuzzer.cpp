// Download request targets: the path taken apart, then the signed query checked.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/cloud/http/RequestTarget.h"
#include "platform/cloud/services/objects/SignedUrl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string target(reinterpret_cast<const char*>(data), size);
    const auto parsed = LocalCloud::ParseRequestTarget(target, {"/halvo"});
    const std::string object = parsed.segments.size() > 2 ? parsed.segments[2] : std::string();
    LocalCloud::CheckObjectSignature("fuzz-secret", object, parsed.query, 1000);
    return 0;
}

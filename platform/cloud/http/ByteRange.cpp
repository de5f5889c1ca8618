/*
 * Turns a Range header and a body size into a whole, partial or unsatisfiable answer. The unit is
 * checked first, then the rest is split at its first dash: an empty left side asks for the end of
 * the body, otherwise it is the start and the right side an optional end. Text that does not parse
 * gives the default result, the whole body.
 */
#include "platform/cloud/http/ByteRange.h"

#include <limits>
#include <optional>

namespace LocalCloud {

namespace {

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Decimal digits only; none on overflow or an empty text.
std::optional<std::uint64_t> number(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, so that value * 10 + digit cannot wrap around.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

ByteRange ParseByteRange(const std::string& header, std::uint64_t size)
{
    const std::string text = trimmed(header);
    constexpr const char* unit = "bytes=";
    if (text.compare(0, 6, unit) != 0 || text.find(',') != std::string::npos)
        return {};
    const std::string spec = trimmed(text.substr(6));
    const auto dash = spec.find('-');
    if (dash == std::string::npos)
        return {};
    const std::string from = trimmed(spec.substr(0, dash));
    const std::string to = trimmed(spec.substr(dash + 1));
    if (from.empty()) {
        const auto suffix = number(to);
        if (!suffix)
            return {};
        if (*suffix == 0 || size == 0)
            return {ByteRange::Kind::Unsatisfiable, 0, 0};
        // A suffix longer than the body means all of it: with size 100, "-30" gives first 70 and
        // length 30, "-500" gives first 0 and length 100.
        const std::uint64_t length = *suffix < size ? *suffix : size;
        return {ByteRange::Kind::Part, size - length, length};
    }
    const auto first = number(from);
    if (!first)
        return {};
    // size - 1 would wrap for an empty body; the 0 does no harm, since each start is then refused
    // below.
    std::uint64_t last = size == 0 ? 0 : size - 1;
    if (!to.empty()) {
        const auto given = number(to);
        if (!given || *given < *first)
            return {};
        if (*given < last)
            last = *given;
    }
    if (*first >= size)
        return {ByteRange::Kind::Unsatisfiable, 0, 0};
    return {ByteRange::Kind::Part, *first, last - *first + 1};
}

} // namespace LocalCloud

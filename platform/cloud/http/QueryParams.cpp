/*
 * Splits a raw query string into decoded key and value pairs and answers lookups on them. The
 * pairs stay in arrival order in one vector, which each lookup scans from the front.
 */
#include "platform/cloud/http/QueryParams.h"

namespace LocalCloud {

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string PercentDecode(const std::string& text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a trailing "%4" is copied unchanged. For "%41"
        // the digits 4 and 1 give 65, which is "A".
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexDigitValue(text[i + 1]);
            const int low = HexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        decoded.push_back(text[i]);
    }
    return decoded;
}

QueryParams::QueryParams(const std::string& rawQuery)
{
    std::size_t start = 0;
    // After a trailing "&" start equals the size; that last round finds an empty part, skips it
    // and moves start past the end.
    while (start <= rawQuery.size()) {
        std::size_t end = rawQuery.find('&', start);
        if (end == std::string::npos)
            end = rawQuery.size();
        const std::string part = rawQuery.substr(start, end - start);
        if (!part.empty()) {
            const std::size_t equals = part.find('=');
            // Decoding comes after the split, so "a%26b=1" gives the key "a&b" and not two parts.
            if (equals == std::string::npos)
                items_.emplace_back(PercentDecode(part), std::string());
            else
                items_.emplace_back(PercentDecode(part.substr(0, equals)), PercentDecode(part.substr(equals + 1)));
        }
        start = end + 1;
    }
}

std::vector<std::string> QueryParams::All(const std::string& key) const
{
    std::vector<std::string> values;
    for (const auto& [name, value] : items_)
        if (name == key)
            values.push_back(value);
    return values;
}

// Empty values are passed over: for "a=&a=2" this returns "2". An empty result does not show that
// the key is absent; Has does.
std::string QueryParams::Get(const std::string& key) const
{
    for (const auto& [name, value] : items_)
        if (name == key && !value.empty())
            return value;
    return {};
}

bool QueryParams::Has(const std::string& key) const
{
    for (const auto& item : items_)
        if (item.first == key)
            return true;
    return false;
}

} // namespace LocalCloud

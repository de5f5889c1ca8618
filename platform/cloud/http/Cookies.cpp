/*
 * Collects the values of one cookie by cutting the header into parts and comparing the text before
 * each part's first '='. Names must match in case; repeated cookies are all returned in header
 * order, empty values are dropped.
 */
#include "platform/cloud/http/Cookies.h"

namespace LocalCloud {

namespace {

std::string trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

std::vector<std::string> CookieValues(const std::string& header, const std::string& name)
{
    std::vector<std::string> values;
    std::size_t start = 0;
    while (start <= header.size()) {
        std::size_t end = header.find_first_of(";,", start);
        if (end == std::string::npos)
            end = header.size();
        const std::string part = trim(header.substr(start, end - start));
        const std::size_t equals = part.find('=');
        if (equals != std::string::npos && trim(part.substr(0, equals)) == name) {
            std::string value = trim(part.substr(equals + 1));
            // The length test spares a value that is a single quote, which is both front and back;
            // a quoted empty value becomes empty and is dropped.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            if (!value.empty())
                values.push_back(value);
        }
        start = end + 1;
    }
    return values;
}

} // namespace LocalCloud

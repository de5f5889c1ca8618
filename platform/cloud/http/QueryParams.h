#pragma once

#include <string>
#include <utility>
#include <vector>

namespace LocalCloud {

// The value of a hexadecimal digit (either case), -1 for another character.
int HexDigitValue(char c);

// "%41" -> "A"; a "%" without two hex digits stays as it is; "+" stays "+".
std::string PercentDecode(const std::string& text);

// The query of a request: split at "&" only, empty parts skipped, key and value
// at the first "=", both percent-decoded. Repeated keys keep every value.
class QueryParams
{
public:
    QueryParams() = default;
    explicit QueryParams(const std::string& rawQuery);

    // Every value of the key, in arrival order.
    std::vector<std::string> All(const std::string& key) const;
    // The first non-empty value of the key, or "".
    std::string Get(const std::string& key) const;
    bool Has(const std::string& key) const;

    const std::vector<std::pair<std::string, std::string>>& Items() const { return items_; }

private:
    std::vector<std::pair<std::string, std::string>> items_;
};

} // namespace LocalCloud

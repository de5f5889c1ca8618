/*
 * Checks and orders dotted version numbers as text, without converting parts to integers, so a
 * part of great length cannot overflow. The comparison splits both texts into parts without
 * leading zeros and decides at the first part that differs. It does not validate its input, so a
 * caller unsure of the text checks it first.
 */
#include "platform/cloud/services/library/ProductVersion.h"

#include <vector>

namespace LocalCloud {

namespace {

// The parts without leading zeros, so that longer means larger.
std::vector<std::string> parts(const std::string& text)
{
    std::vector<std::string> numbers;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('.', start);
        if (end == std::string::npos)
            end = text.size();
        std::string number = text.substr(start, end - start);
        const auto significant = number.find_first_not_of('0');
        // A part made of zeros alone becomes empty, the same text a missing part gets, so "1.0"
        // equals "1".
        numbers.push_back(significant == std::string::npos ? std::string() : number.substr(significant));
        start = end + 1;
    }
    return numbers;
}

} // namespace

bool IsVersionNumber(const std::string& text)
{
    if (text.empty() || text.front() == '.' || text.back() == '.' || text.find("..") != std::string::npos)
        return false;
    return text.find_first_not_of("0123456789.") == std::string::npos;
}

int CompareVersions(const std::string& a, const std::string& b)
{
    const auto left = parts(a);
    const auto right = parts(b);
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        const std::string& x = i < left.size() ? left[i] : std::string();
        const std::string& y = i < right.size() ? right[i] : std::string();
        // "10" against "9" is decided here by length, 2 over 1. With equal lengths, text order is
        // numeric order.
        if (x.size() != y.size())
            return x.size() < y.size() ? -1 : 1;
        if (const int order = x.compare(y); order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}

} // namespace LocalCloud

#pragma once

// What a reader of streamed content gives back: what it read and, apart from
// it, why it could not read it (errors: nothing usable was read) and what it
// left out or took in another way (warnings: what was read is usable).
#include <string>
#include <utility>
#include <vector>

namespace ZKSmartDB {

struct SZKDBReadReport
{
    std::vector<std::wstring> errors;
    std::vector<std::wstring> warnings;

    bool Ok() const { return errors.empty(); }
    // The first error, empty when there is none.
    std::wstring FirstError() const { return errors.empty() ? std::wstring() : errors.front(); }
    SZKDBReadReport& Fail(std::wstring reason)
    {
        errors.push_back(std::move(reason));
        return *this;
    }
    SZKDBReadReport& Warn(std::wstring note)
    {
        warnings.push_back(std::move(note));
        return *this;
    }
    // Appends the other's lists.
    void Take(const SZKDBReadReport& other)
    {
        errors.insert(errors.end(), other.errors.begin(), other.errors.end());
        warnings.insert(warnings.end(), other.warnings.begin(), other.warnings.end());
    }
};

template <typename Model>
struct SZKDBReadResult : SZKDBReadReport
{
    // Meaningful when Ok().
    Model model{};
};

}  // namespace ZKSmartDB

/*
 * Keeps the attributes in a map and returns pointers into its strings, so a Set of the same key
 * can invalidate a pointer from Get.
 */
#include "platform/dwgworks/CDwgAttr.h"

const wchar_t* CDwgAttr::Get(const wchar_t* key) const
{
    if (!key) return nullptr;
    const auto found = values_.find(key);
    return found == values_.end() ? nullptr : found->second.c_str();
}

void CDwgAttr::Set(const std::wstring& key, const std::wstring& value)
{
    values_[key] = value;
}

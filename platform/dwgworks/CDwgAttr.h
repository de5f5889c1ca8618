#pragma once

#include <map>
#include <string>

// The pseudo-component attributes of a drawing element ("PSEUDO_COM_GeoHandle",
// "PSEUDO_COM_GeoLayer", "PSEUDO_COM_GeoColor", ...).
class CDwgAttr
{
public:
    // The value, valid as long as the attribute set; null when the key is absent.
    const wchar_t* Get(const wchar_t* key) const;
    void Set(const std::wstring& key, const std::wstring& value);

private:
    std::map<std::wstring, std::wstring> values_;
};

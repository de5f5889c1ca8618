#pragma once

#include <string>

namespace ZKSmartDB {

// Project types travelling row by row; every other type is a model project
// that travels as whole store files.
inline bool IsModelProjType(const std::wstring& type)
{
    return type != L"CIM" && type != L"SUBCIM" && type != L"BIM";
}

}  // namespace ZKSmartDB

#pragma once

#include <string>

namespace ZKSmartTool {
namespace detail {

// GBK (code page 936) bytes of the text; a character GBK lacks becomes '?'.
std::string WideToGbk(const std::wstring& text);

}  // namespace detail
}  // namespace ZKSmartTool

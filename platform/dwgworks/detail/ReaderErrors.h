#pragma once

#include <string>

namespace DwgWorks::detail {

// The names of the DWG reader's error bits (libredwg's DWG_ERR_* values),
// lowest first: "wrong CRC, value out of bounds". Unknown bits as "error bit N".
std::string readerErrorNames(unsigned bits);

}  // namespace DwgWorks::detail

/*
 * Turns an error code into readable text by looking up each set bit's position in a table and
 * joining the names with commas; a code of 0 gives an empty string.
 */
#include "platform/dwgworks/detail/ReaderErrors.h"

#include <iterator>

namespace DwgWorks::detail {
namespace {

// Bit k of the reader's error code.
constexpr const char* errorBitNames[] = {
    "wrong CRC",         "not yet supported",     "unhandled class",     "invalid type",
    "invalid handle",    "invalid extended data", "value out of bounds", "classes not found",
    "section not found", "page not found",        "internal error",      "invalid DWG",
    "I/O error",         "out of memory",
};

}  // namespace

std::string readerErrorNames(unsigned bits)
{
    std::string names;
    for (unsigned bit = 0; bit < 32; ++bit) {
        if (!(bits & (1u << bit))) continue;
        if (!names.empty()) names += ", ";
        // The code 65 (bits 0 and 6) gives "wrong CRC, value out of bounds".
        names += bit < std::size(errorBitNames) ? errorBitNames[bit] : "error bit " + std::to_string(bit);
    }
    return names;
}

}  // namespace DwgWorks::detail

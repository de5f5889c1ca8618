/*
 * Damages the bytes of a sqlite database in memory, on copies, by inverting a range or exchanging
 * two pages.
 */
#include "testing/db/StoreDamage.h"

#include <algorithm>

namespace ZKSmartDB::testing {

std::size_t PageSizeOf(const std::string& bytes) {
    if (bytes.size() < 18) return 0;
    // The size is stored high byte first: 0x10 0x00 gives 4096.
    const std::size_t size =
        std::size_t(static_cast<unsigned char>(bytes[16])) << 8 | static_cast<unsigned char>(bytes[17]);
    // The value 1 stands for 65536.
    return size == 1 ? 65536 : size;
}

std::string Flipped(std::string bytes, std::size_t offset, std::size_t count) {
    for (std::size_t i = offset; i < std::min(bytes.size(), offset + count); ++i)
        bytes[i] = char(~static_cast<unsigned char>(bytes[i]));
    return bytes;
}

std::string PagesSwapped(std::string bytes, std::size_t a, std::size_t b) {
    const std::size_t page = PageSizeOf(bytes);
    // Pages count from 0; both must be different and lie wholly within the bytes.
    std::swap_ranges(bytes.begin() + std::ptrdiff_t(a * page), bytes.begin() + std::ptrdiff_t((a + 1) * page),
                     bytes.begin() + std::ptrdiff_t(b * page));
    return bytes;
}

}  // namespace ZKSmartDB::testing

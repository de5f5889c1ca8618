#pragma once

// Damaged copies of sqlite store files: cut, flipped or with pages swapped.
#include <cstddef>
#include <string>

namespace ZKSmartDB::testing {

// The page size the file's header gives.
std::size_t PageSizeOf(const std::string& bytes);
// The bytes with every bit of [offset, offset + count) flipped.
std::string Flipped(std::string bytes, std::size_t offset, std::size_t count);
// The bytes with pages a and b (counted from 0) swapped.
std::string PagesSwapped(std::string bytes, std::size_t a, std::size_t b);

}  // namespace ZKSmartDB::testing

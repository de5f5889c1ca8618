#pragma once

#include <cstddef>

namespace Unigine {
namespace detail {

// Whether num is an index of the list.
template <class List>
bool inRange(const List& list, int num) {
    return num >= 0 && std::size_t(num) < list.size();
}

}  // namespace detail
}  // namespace Unigine

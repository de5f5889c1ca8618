#pragma once

// A one-element list for the scene manager's list writers, kept per thread for
// its storage, so that the push of one component's value allocates nothing.
// Valid until the next call for the same type on the same thread.
#include <vector>

namespace ZKSmartDB::detail {

template <class T>
const std::vector<T>& OneElementList(const T& value)
{
    thread_local std::vector<T> list(1);
    list[0] = value;
    return list;
}

}  // namespace ZKSmartDB::detail

#pragma once

#include <stdexcept>

namespace LocalCloud {

// A failed sqlite call; the message is sqlite's and never holds bound values.
class StoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace LocalCloud

#pragma once

#include <stdexcept>
#include <string>

namespace ctb {

// Failure of the terrain tiler and the tile writer; carries one message text.
class CTBException : public std::runtime_error
{
public:
    explicit CTBException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace ctb

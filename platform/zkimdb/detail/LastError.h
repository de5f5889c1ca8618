#pragma once

#include <string>

namespace ZKIMEXPIMP::Interface::detail {

// Sets the calling thread's last error text; returns false for the caller's result.
bool setLastError(std::string reason);
void clearLastError();

}  // namespace ZKIMEXPIMP::Interface::detail

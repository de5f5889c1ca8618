#pragma once

namespace zkos {

// A port on the loopback interface that nothing listens on at the moment; 0
// when none could be had.
int FreeLoopbackPort();

}  // namespace zkos

#pragma once

#include <QString>

namespace QORA {

// The folder of the running executable, without a final "/"; valid before the
// application object exists.
QString ApplicationDir();

}  // namespace QORA

#pragma once

#include <QString>

namespace QORA {

// Whether the display the toolkit will open can be reached: false, with the
// reason, when the X platform is to be used (the default) and DISPLAY is unset
// or its server refuses the connection. Other platforms are not checked.
bool DisplayReachable(QString& reason);

// Why the configuration file cannot drive a tab (missing or unreadable, no
// JSON, no JSON object); empty when it can.
QString TabConfigProblem(const QString& path);

}  // namespace QORA

/*
 * Finds the executable's folder through the Linux link /proc/self/exe.
 */
#include "framework/kernel/ApplicationDir.h"

#include <QFileInfo>

namespace QORA {

QString ApplicationDir() {
    // Dropping the last section turns "/opt/app/bin/tool" into "/opt/app/bin".
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

}  // namespace QORA

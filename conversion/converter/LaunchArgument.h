#pragma once

#include <QString>
#include <QStringList>

#include "conversion/protocol/ConverterLaunchArgs.h"

namespace NWConverter {

// Reads the launch argument (argument 1) and, when its token is empty, the
// secrets the client writes to standard input. False with the reason: too few
// arguments, no JSON, no object, secrets that are no JSON object, or a
// session name that cannot name the local server.
bool ReadLaunchArgument(const QStringList& args, ConvertProtocol::ConverterLaunchArgs& launch, QString& error);

}  // namespace NWConverter

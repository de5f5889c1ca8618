#pragma once

// Every log line of the converter starts with the source file and line of the
// logging statement, then the message.
#include <QDebug>

#define NWCONVERTER_LOG(stream) stream().noquote().nospace() << __FILE_NAME__ << ':' << __LINE__ << ' '
#define NWCONVERTER_INFO NWCONVERTER_LOG(qInfo)
#define NWCONVERTER_WARN NWCONVERTER_LOG(qWarning)
#define NWCONVERTER_CRITICAL NWCONVERTER_LOG(qCritical)

#include "plugins/sdk/updater/UpdateVersion.h"

bool ReadUpdateVersion(const QJsonObject& reply, UpdateVersion& version) {
    if (reply.isEmpty() || !reply.contains("data") || !reply.contains("code") ||
        reply.value("code").toInt(-1) != 200)
        return false;
    const QJsonObject data = reply.value("data").toObject();
    version.version = data.value("pVersion").toString();
    version.changeLog = data.value("remarks").toString().replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    version.fullMd5 = data.value("fullMd5").toString();
    version.fullSize = data.value("fullSize").toInt(0);
    version.fullPath = data.value("fullPath").toString();
    version.fullSign = data.value("fullSign").toString();
    return true;
}

/*
 * Turns the update service's JSON reply into an UpdateVersion, with the change log made ready for
 * display as HTML on the way.
 */
#include "plugins/sdk/updater/UpdateVersion.h"

#include <algorithm>

QString LineBreaksAsHtml(const QString& text) {
    static const QString lineBreak = QStringLiteral("<br/>");
    // The count gives the exact size of the result: "a\nb" has 3 characters and 1 break, so 3 + 1
    // * 4 = 7, the length of "a<br/>b".
    const int breaks = text.count(QLatin1Char('\n'));
    if (breaks == 0) return text;
    // Sized once and filled in one pass: QString::replace moves the rest of the
    // text again for every thousand line feeds.
    QString html(text.size() + breaks * (lineBreak.size() - 1), Qt::Uninitialized);
    QChar* out = html.data();
    for (const QChar c : text) {
        if (c != QLatin1Char('\n')) {
            *out++ = c;
            continue;
        }
        out = std::copy(lineBreak.cbegin(), lineBreak.cend(), out);
    }
    return html;
}

bool ReadUpdateVersion(const QJsonObject& reply, UpdateVersion& version) {
    // A missing or non-numeric code reads as -1 and is refused before the version is touched, so a
    // false result leaves the caller's old values in place.
    if (reply.isEmpty() || !reply.contains("data") || !reply.contains("code") ||
        reply.value("code").toInt(-1) != 200)
        return false;
    const QJsonObject data = reply.value("data").toObject();
    version.version = data.value("pVersion").toString();
    version.changeLog = LineBreaksAsHtml(data.value("remarks").toString());
    version.fullMd5 = data.value("fullMd5").toString();
    version.fullSize = data.value("fullSize").toInt(0);
    version.fullPath = data.value("fullPath").toString();
    version.fullSign = data.value("fullSign").toString();
    return true;
}

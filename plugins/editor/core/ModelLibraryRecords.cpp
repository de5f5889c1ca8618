/*
 * Turns JSON from the model service and from disk into plain values, and checks service texts
 * before they serve as path elements or web addresses. The functions share no state and do no
 * network work: callers pass in the received bytes. Failures come back as a flag with a reason
 * text, while absent or wrongly typed members inside valid JSON quietly become empty strings,
 * zeros or empty arrays.
 */
#include "plugins/editor/core/ModelLibraryRecords.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrl>

namespace Terrix {

namespace {

// Compared with the "code" member inside the reply body, not with the HTTP status, which these
// functions do not see.
constexpr int kReplyOk = 200;

}  // namespace

// Never fails: a member of another JSON type counts as absent. A label sent as the number 3
// becomes an empty string, which categoryOfLabel then turns into 0.
ModelRecord recordFromJson(const QJsonObject& item) {
    ModelRecord record;
    record.id = item.value(QStringLiteral("id")).toString();
    record.downloadCount = item.value(QStringLiteral("downloadCount")).toInt();
    record.name = item.value(QStringLiteral("name")).toString();
    record.path = item.value(QStringLiteral("path")).toString();
    record.md5 = item.value(QStringLiteral("md5")).toString();
    record.thumbnailPath = item.value(QStringLiteral("thumbnailPath")).toString();
    // Percent escapes are decoded and a query is left out: "/thumbs/a%20b.png?x=1" gives "a
    // b.png". A path ending in a slash gives an empty name.
    record.thumbnailName = QUrl(record.thumbnailPath).fileName(QUrl::FullyDecoded);
    record.filename = item.value(QStringLiteral("filename")).toString();
    record.updateDate = item.value(QStringLiteral("updateDate")).toString();
    record.label = item.value(QStringLiteral("label")).toString();
    // Read as a double because toInt would give 0 for a value beyond the int range.
    record.size = item.value(QStringLiteral("size")).toDouble();
    return record;
}

// "12" gives 12, while "3.5", "12a" and numbers too large for an int give 0, so 0 cannot be told
// from a label that really is "0".
int categoryOfLabel(const QString& label) {
    bool whole = false;
    const int category = label.toInt(&whole);
    return whole ? category : 0;
}

// Both slashes are refused on every platform. Dots count only as the whole text, so "a..b" passes.
bool isPathElement(const QString& text) {
    return !text.isEmpty() && text != QLatin1String(".") && text != QLatin1String("..") &&
           !text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('\\')) && !text.contains(QChar(0));
}

bool isWebUrl(const QString& url) {
    const QUrl address(url);
    return address.isValid() && !address.host().isEmpty() &&
           (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https"));
}

SCatalogueReply parseCatalogueReply(const QByteArray& body) {
    SCatalogueReply reply;
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parse);
    if (parse.error != QJsonParseError::NoError) {
        reply.error = QStringLiteral("parse json failed: ") + parse.errorString();
        return reply;
    }
    const QJsonObject root = document.object();
    const QJsonValue code = root.value(QStringLiteral("code"));
    // The code must be a JSON number: the string "200" is refused. A root that is not an object
    // yields no code and ends here too.
    if (!code.isDouble() || code.toDouble() != kReplyOk) {
        reply.error = QStringLiteral("reply code is not 200");
        return reply;
    }
    const QJsonObject data = root.value(QStringLiteral("data")).toObject();
    // Success rests on the code alone: {"code": 200} without data is ok with zero counts and an
    // empty list.
    reply.ok = true;
    reply.count = data.value(QStringLiteral("count")).toInt();
    reply.pageNo = data.value(QStringLiteral("pageNo")).toInt();
    reply.pageSize = data.value(QStringLiteral("pageSize")).toInt();
    reply.list = data.value(QStringLiteral("list")).toArray();
    return reply;
}

// True means only that the body was JSON, so callers must also test the path: {"data": []} gives
// true and an empty path. On a parse error the path is left as it was.
bool parseDownloadPath(const QByteArray& body, QString& path, QString& error) {
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parse);
    if (parse.error != QJsonParseError::NoError) {
        error = parse.errorString();
        return false;
    }
    const QJsonArray data = document.object().value(QStringLiteral("data")).toArray();
    path = data.isEmpty() ? QString() : data.first().toObject().value(QStringLiteral("path")).toString();
    return true;
}

// The array is assigned only on success, so the caller's value survives a failure. A zero-length
// file is a parse error, not an empty array.
bool readJsonArray(const QString& path, QJsonArray& array, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("open file ") + path + QStringLiteral("failed:") + file.errorString();
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse);
    if (parse.error != QJsonParseError::NoError) {
        error = QStringLiteral("parse json failed:") + parse.errorString();
        return false;
    }
    array = document.array();
    return true;
}

bool writeJsonArray(const QString& path, const QJsonArray& array, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = QStringLiteral("open file ") + path + QStringLiteral("failed:") + file.errorString();
        return false;
    }
    const QByteArray text = QJsonDocument(array).toJson(QJsonDocument::Indented);
    // write gives -1 on an error and may give a smaller count; comparing with the full size
    // catches both.
    if (file.write(text) != text.size()) {
        error = QStringLiteral("write file ") + path + QStringLiteral("failed:") + file.errorString();
        return false;
    }
    return true;
}

}  // namespace Terrix

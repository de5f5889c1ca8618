#pragma once

// The model library's records: an entry as the service lists it, the
// service's list and download-path replies, and the JSON array files the
// library keeps on disk.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace Terrix {

struct ModelRecord {
    QString id;
    qint32 downloadCount = 0;
    QString name;
    QString path;
    QString md5;
    QString thumbnailPath;
    QString thumbnailName;
    QString filename;
    QString updateDate;
    QString label;
    double size = 0;
};

// An element of the service's list; thumbnailName is the decoded file name of "thumbnailPath".
ModelRecord recordFromJson(const QJsonObject& item);
// The label's integer value, 0 when it is not a whole number.
int categoryOfLabel(const QString& label);
// A service text usable as one path element: not empty, no separator, not "." or "..".
bool isPathElement(const QString& text);
// An http or https address; other schemes are never fetched.
bool isWebUrl(const QString& url);

// A list reply: {"code": 200, "data": {...}} without a network error; the reason otherwise.
struct SCatalogueReply {
    bool ok = false;
    QString error;
    int count = 0;
    int pageNo = 0;
    int pageSize = 0;
    QJsonArray list;
};
SCatalogueReply parseCatalogueReply(const QByteArray& body);

// The first download address of a download-path reply ({"data": [{"path"}]}),
// empty when there is none; false with the reason when the body is not JSON.
bool parseDownloadPath(const QByteArray& body, QString& path, QString& error);

// The array of the file (an object document gives an empty one); false, with
// the reason, when it cannot be opened or is not JSON.
bool readJsonArray(const QString& path, QJsonArray& array, QString& error);
// Writes the array indented, replacing the file.
bool writeJsonArray(const QString& path, const QJsonArray& array, QString& error);

}  // namespace Terrix

#pragma once

// The requests (client to converter) and replies (converter to client). Each
// message carries the marker key of its kind with an empty text.
#include <QJsonArray>
#include <QJsonObject>
#include <QLatin1String>
#include <QString>
#include <QStringList>

namespace ConvertProtocol {

enum class ConvertKind { Vxm, Zkg, Dwg, FBX };

QLatin1String markerKey(ConvertKind kind);
// The kind of the first marker present, in the order "convertVxm",
// "convertZkg", "convertDwg", "convertFBX"; false without a marker.
bool findKind(const QJsonObject& message, ConvertKind& kind);

// Levels of a project-data conversion from the caller's conversion type: 0 a
// plain model, any other value a level model, 3 with performance first.
bool isLevelModelType(int nConvertType);
bool isPerformanceFirstType(int nConvertType);

struct ConvertRequest
{
    ConvertKind kind = ConvertKind::Vxm;
    // Project data, DWG and FBX: the caller's uid and the input file.
    QString uid;
    QString file;
    bool levelModel = false;
    bool levelPerformanceFirst = false;
    // Native model: the BIM project, the component and its outline models.
    QString bimGuid;
    QString compGuid;
    QStringList outlineModels;
    bool asComp = false;

    static ConvertRequest vxm(const QString& uid, const QString& file, int nConvertType);
    static ConvertRequest zkg(const QString& compGuid, const QString& bimGuid, const QStringList& outlineModels,
                              bool asComp);
    static ConvertRequest dwg(const QString& uid, const QString& file);
    static ConvertRequest fbx(const QString& uid, const QString& file);

    QJsonObject toJson() const;
    // Texts missing or of another type read as "", booleans as false; false
    // when the message has no marker.
    static bool fromJson(const QJsonObject& message, ConvertRequest& request);
};

struct ConvertReply
{
    ConvertKind kind = ConvertKind::Vxm;
    QString uid;
    QString file;
    QString bimGuid;
    QString compGuid;
    // Native model: one {"vxmGuid","vxmPath","childs"} object per converted
    // outline model, sent as the indented JSON text of the array.
    QJsonArray gltfFiles;
    int state = 0;
    // Why the conversion failed; sent only when not empty.
    QString reason;

    // A reply naming the request's conversion, as received.
    static ConvertReply to(const ConvertRequest& request, int state);

    QJsonObject toJson() const;
    // "convertState" missing reads as 0; an unparsable "gltfFile" text as an
    // empty array; false when the message has no marker.
    static bool fromJson(const QJsonObject& message, ConvertReply& reply);
};

}  // namespace ConvertProtocol

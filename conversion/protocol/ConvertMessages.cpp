/*
 * Turns conversion requests and replies into JSON objects and back. The factories fill in just the
 * fields their kind uses, and toJson writes the marker of that kind with the matching keys. In the
 * other direction fromJson looks for the marker first, because the kind decides which other keys
 * are read. Writing and reading share markerKey and fileKey, so both sides agree on the names.
 */
#include "conversion/protocol/ConvertMessages.h"

#include <QJsonDocument>

#include "conversion/protocol/ConvertProtocol.h"

namespace ConvertProtocol {

namespace {

// Decides which kind wins when a message holds several markers: with "convertDwg" and "convertVxm"
// it is Vxm. A kind left out here could be written by toJson but not recognised by findKind.
constexpr ConvertKind kKindOrder[] = {ConvertKind::Vxm, ConvertKind::Zkg, ConvertKind::Dwg, ConvertKind::FBX};

// Zkg would get the Vxm key from the default branch, but its messages carry no input file and
// return before this is called.
QLatin1String fileKey(ConvertKind kind) {
    switch (kind) {
    case ConvertKind::Dwg: return kDwgFile;
    case ConvertKind::FBX: return kFbxFile;
    default: return kVxmFile;
    }
}

// A text that does not parse, or that holds something other than an array, gives an empty array.
QJsonArray parseArrayText(const QString& text) {
    return QJsonDocument::fromJson(text.toUtf8()).array();
}

QString arrayText(const QJsonArray& array) {
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
}

}  // namespace

QLatin1String markerKey(ConvertKind kind) {
    switch (kind) {
    case ConvertKind::Zkg: return kConvertZkg;
    case ConvertKind::Dwg: return kConvertDwg;
    case ConvertKind::FBX: return kConvertFBX;
    default: return kConvertVxm;
    }
}

// The presence of the key is what counts, its value is not looked at. Without a marker, kind keeps
// the value the caller gave it.
bool findKind(const QJsonObject& message, ConvertKind& kind) {
    for (ConvertKind candidate : kKindOrder) {
        if (message.contains(markerKey(candidate))) {
            kind = candidate;
            return true;
        }
    }
    return false;
}

bool isLevelModelType(int nConvertType) {
    return nConvertType != 0;
}

bool isPerformanceFirstType(int nConvertType) {
    return nConvertType == 3;
}

ConvertRequest ConvertRequest::vxm(const QString& uid, const QString& file, int nConvertType) {
    ConvertRequest request;
    request.kind = ConvertKind::Vxm;
    request.uid = uid;
    request.file = file;
    // The conversion type itself is not sent, just these two flags. Types 1 and 2 therefore give
    // the same message, and 3 sets both flags.
    request.levelModel = isLevelModelType(nConvertType);
    request.levelPerformanceFirst = isPerformanceFirstType(nConvertType);
    return request;
}

ConvertRequest ConvertRequest::zkg(const QString& compGuid, const QString& bimGuid, const QStringList& outlineModels,
                                   bool asComp) {
    ConvertRequest request;
    request.kind = ConvertKind::Zkg;
    request.compGuid = compGuid;
    request.bimGuid = bimGuid;
    request.outlineModels = outlineModels;
    request.asComp = asComp;
    return request;
}

ConvertRequest ConvertRequest::dwg(const QString& uid, const QString& file) {
    ConvertRequest request;
    request.kind = ConvertKind::Dwg;
    request.uid = uid;
    request.file = file;
    return request;
}

ConvertRequest ConvertRequest::fbx(const QString& uid, const QString& file) {
    ConvertRequest request = dwg(uid, file);
    // The kind selects both the marker and the file key, so this one change turns the DWG request
    // into an FBX one.
    request.kind = ConvertKind::FBX;
    return request;
}

QJsonObject ConvertRequest::toJson() const {
    QJsonObject message{{markerKey(kind), QString()}};
    if (kind == ConvertKind::Zkg) {
        message.insert(kBimGuid, bimGuid);
        message.insert(kCompGuid, compGuid);
        message.insert(kOutlineModel, QJsonArray::fromStringList(outlineModels));
        message.insert(kAsComp, asComp);
        return message;
    }
    message.insert(fileKey(kind), file);
    message.insert(kUid, uid);
    if (kind == ConvertKind::Vxm) {
        message.insert(kLevelModel, levelModel);
        message.insert(kLevelPerformanceFirst, levelPerformanceFirst);
    }
    return message;
}

bool ConvertRequest::fromJson(const QJsonObject& message, ConvertRequest& request) {
    // Clears what an earlier message left in a reused object, also when the message turns out to
    // have no marker.
    request = ConvertRequest();
    if (!findKind(message, request.kind)) return false;
    if (request.kind == ConvertKind::Zkg) {
        request.bimGuid = message.value(kBimGuid).toString();
        request.compGuid = message.value(kCompGuid).toString();
        // The detour through QVariant is lenient: the text "g" becomes a list of one, the number 2
        // in an array becomes "2", and an object gives an empty list.
        request.outlineModels = message.value(kOutlineModel).toVariant().toStringList();
        request.asComp = message.value(kAsComp).toBool();
        return true;
    }
    request.uid = message.value(kUid).toString();
    request.file = message.value(fileKey(request.kind)).toString();
    if (request.kind == ConvertKind::Vxm) {
        request.levelModel = message.value(kLevelModel).toBool();
        request.levelPerformanceFirst = message.value(kLevelPerformanceFirst).toBool();
    }
    return true;
}

// The level flags and outline models are not echoed. Entries and reason start empty, for the
// caller to fill in.
ConvertReply ConvertReply::to(const ConvertRequest& request, int state) {
    ConvertReply reply;
    reply.kind = request.kind;
    reply.uid = request.uid;
    reply.file = request.file;
    reply.bimGuid = request.bimGuid;
    reply.compGuid = request.compGuid;
    reply.state = state;
    return reply;
}

QJsonObject ConvertReply::toJson() const {
    QJsonObject message{{markerKey(kind), QString()}, {kConvertState, state}};
    if (!reason.isEmpty()) message.insert(kReason, reason);
    if (kind == ConvertKind::Zkg) {
        message.insert(kBimGuid, bimGuid);
        message.insert(kCompGuid, compGuid);
        // The entries go out as a text inside the message, so an empty list is sent as "[\n]\n"
        // and the reader has to parse it a second time.
        message.insert(kGltfFile, arrayText(gltfFiles));
        return message;
    }
    message.insert(kUid, uid);
    message.insert(fileKey(kind), file);
    return message;
}

bool ConvertReply::fromJson(const QJsonObject& message, ConvertReply& reply) {
    reply = ConvertReply();
    if (!findKind(message, reply.kind)) return false;
    reply.state = message.value(kConvertState).toInt();
    reply.reason = message.value(kReason).toString();
    if (reply.kind == ConvertKind::Zkg) {
        reply.bimGuid = message.value(kBimGuid).toString();
        reply.compGuid = message.value(kCompGuid).toString();
        reply.gltfFiles = parseArrayText(message.value(kGltfFile).toString());
        return true;
    }
    reply.uid = message.value(kUid).toString();
    reply.file = message.value(fileKey(reply.kind)).toString();
    return true;
}

}  // namespace ConvertProtocol

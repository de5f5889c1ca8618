#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The latest published version as the update service describes it.
struct UpdateVersion {
    QString version;
    QString changeLog;  // line feeds as "<br/>"
    QString fullMd5;
    int fullSize = 0;
    QString fullPath;  // the package's URL
    QString fullSign;  // the package's signature (base64), see PackageSignature.h
};

// The text with each line feed as "<br/>", in work linear in its length.
QString LineBreaksAsHtml(const QString& text);

// True for a reply with "code" 200 and "data"; fills the version from "data".
bool ReadUpdateVersion(const QJsonObject& reply, UpdateVersion& version);

#pragma once

// Compiled into each program that calls it: the attributes must be set before
// the application object exists.

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QString>

namespace NWUTILITY {

namespace detail {

inline const QMap<QString, Qt::ApplicationAttribute>& renderAttributes() {
    static const QMap<QString, Qt::ApplicationAttribute> attributes{
        {QStringLiteral("AA_UseDesktopOpenGL"), Qt::AA_UseDesktopOpenGL},
        {QStringLiteral("AA_UseOpenGLES"), Qt::AA_UseOpenGLES},
        {QStringLiteral("AA_UseSoftwareOpenGL"), Qt::AA_UseSoftwareOpenGL},
        {QStringLiteral("AA_ShareOpenGLContexts"), Qt::AA_ShareOpenGLContexts},
        {QStringLiteral("AA_EnableHighDpiScaling"), Qt::AA_EnableHighDpiScaling},
        {QStringLiteral("AA_DisableHighDpiScaling"), Qt::AA_DisableHighDpiScaling},
    };
    return attributes;
}

}  // namespace detail

// Switches on the application attributes named in the JSON array of the file
// beside the program (programPath as the process was started with).
inline void initRenderAttributeBeforeCreate(const char* programPath, const QString& fileName) {
    const auto& attributes = detail::renderAttributes();
    const QString path = QFileInfo(QString::fromLocal8Bit(programPath)).absolutePath() + QLatin1Char('/') + fileName;
    QFile file(path);
    // The file is optional: only one that is there and cannot be read is worth a word.
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "open file failed" << fileName << file.errorString();
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    file.close();
    if (document.isNull()) return;
    for (const QJsonValue& entry : document.array()) {
        const QString name = entry.toString();
        const auto found = attributes.constFind(name);
        if (found == attributes.constEnd()) continue;
        qWarning() << "set attribute" << name;
        QCoreApplication::setAttribute(*found, true);
    }
}

}  // namespace NWUTILITY

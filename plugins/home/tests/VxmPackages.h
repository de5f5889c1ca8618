#pragma once

// Project-data packages for the conversion tests, packed from files given by
// relative name and content.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

#include "framework/editorshared/CZip.h"

// The package folder + "/" + name; empty when it could not be written.
inline QString MakeVxmPackage(const QString& folder, const QString& name,
                              const QMap<QString, QByteArray>& files) {
    const QString source = folder + "/source-" + name;
    QDir(source).removeRecursively();
    for (auto file = files.begin(); file != files.end(); ++file) {
        const QString path = source + "/" + file.key();
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(file.value()) != file.value().size()) return {};
    }
    const QString package = folder + "/" + name;
    return EditorShared::CZip::zip(source, package) ? package : QString();
}

// A package that a conversion takes: a native model and an attribute database.
inline QString MakeVxmPackage(const QString& folder, const QString& name) {
    return MakeVxmPackage(folder, name,
                          {{"EngExp.zkg", "model of " + name.toUtf8()}, {"Project.zkim", "attributes"}});
}

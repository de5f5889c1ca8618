#pragma once

// File services QML lacks, offered as the singleton "Tools" 1.0 by the home
// page and the editor: file-dialog URLs to paths, path parts, existence
// tests and folders.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace NWUTILITY {

class QmlFileTools : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE QString toLocalFile(QString urlStr) const;
    Q_INVOKABLE QString toLocalFile(QUrl url) const;
    Q_INVOKABLE QUrl fromLocalFile(QString file) const;
    Q_INVOKABLE bool isExist(QString file) const;
    Q_INVOKABLE QString filePath(QString file) const;
    Q_INVOKABLE QString absoluteFilePath(QString file) const;
    Q_INVOKABLE QString canonicalFilePath(QString file) const;
    Q_INVOKABLE QString fileName(QString file) const;
    Q_INVOKABLE QString baseName(QString file) const;
    Q_INVOKABLE QString completeBaseName(QString file) const;
    Q_INVOKABLE QString suffix(QString file) const;
    Q_INVOKABLE QString bundleName(QString file) const;
    Q_INVOKABLE QString completeSuffix(QString file) const;
    Q_INVOKABLE QString path(QString file) const;
    Q_INVOKABLE QString absolutePath(QString file) const;
    Q_INVOKABLE bool mkdir(QString file) const;
    Q_INVOKABLE bool mkpath(QString file) const;
    Q_INVOKABLE QByteArray readLittleFile(QString file) const;
    Q_INVOKABLE QStringList toLocalFileList(QList<QUrl> urls) const;
    Q_INVOKABLE bool checkOrCreatePath(QString path) const;
};

}  // namespace NWUTILITY

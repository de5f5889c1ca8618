#pragma once

#include <QJsonDocument>
#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

namespace BIZHUB {

// Told when a modal dialog of the business framework opens and closes.
class BizUtilObserver {
public:
    virtual ~BizUtilObserver() = default;
    virtual void OnNotify(const QVariant& /*first*/, const QVariant& /*second*/) {}
    virtual void OnDialogOpen() {}
    virtual void OnDialogClose() {}
};

// One XML element with its attributes and child elements.
struct SBizXmlNode {
    QString tagName;
    // All character data below the element.
    QString text;
    QMap<QString, QString> attributes;
    QList<QSharedPointer<SBizXmlNode>> children;
};

// The events of one download.
class IDownloadObserver {
public:
    virtual ~IDownloadObserver() = default;
    virtual void OnDownloadError(const QString& filePath, const QString& error) = 0;
    virtual void OnDownloadFinished(const QString& filePath) = 0;
    // fraction: 0 to 1, negative while the size is unknown.
    virtual void OnDownloadProgress(const QString& filePath, double fraction) = 0;
};

// The business framework's file, dialog and download helpers.
class IBizUtil {
public:
    virtual ~IBizUtil() = default;
    // -1, 0 or 1; runs of digits compare by value.
    virtual int NaturalCompare(const QString& a, const QString& b) = 0;
    // The null document when the file is missing, unreadable or damaged.
    virtual QJsonDocument ReadJsonFile(const QString& path) = 0;
    virtual QString GetSaveFileName(const QString& caption, const QString& folder) = 0;
    virtual QString GetOpenFileName(const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString GetExistingDirectory(const QString& caption, const QString& folder) = 0;
    // Starts the download; its outcome reaches the observer (not owned, may be null).
    virtual bool DownloadFile(const QString& url, const QString& filePath, IDownloadObserver* observer) = 0;
    virtual void NotifyObservers(const QVariant& first, const QVariant& second) = 0;
    // Whether the file's MD5 is the expected hexadecimal text, in any case.
    virtual bool FileMd5(const QString& expected, const QString& filePath) = 0;
    // Unpacks the archive into the folder, keeping what the folder holds.
    virtual bool UnZip(const QString& archive, const QString& folder) = 0;
    // Null when the file cannot be read.
    virtual QSharedPointer<SBizXmlNode> ReadXmlFile(const QString& path) = 0;
    virtual void AddObserver(BizUtilObserver* observer) = 0;
    virtual void RemoveObserver(BizUtilObserver* observer) = 0;
};

}  // namespace BIZHUB

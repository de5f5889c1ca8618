#pragma once

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QStringList>

#include "plugins/editor/core/CCloudModelHelper.h"
#include "plugins/editor/core/IController.h"

class QJsonArray;
class QJsonObject;
class QNetworkReply;
class QQmlContext;

namespace Terrix {

class CModelInfo;
class CSceneModel;
struct SCatalogueReply;

// The model library, QML context property "cloudModelMgr": the service's
// templates page by page with their thumbnails, the downloaded ones kept in
// "CloudModelTemplate/CloudModel.dat", and the templates shipped in
// "localModelTemplate", which every project that opens receives.
class CCloudModelCtrl : public QObject, public IController {
    Q_OBJECT
    Q_PROPERTY(QList<QObject*> models READ models NOTIFY modelsChanged)
    Q_PROPERTY(int localCount READ localCount NOTIFY localCountChanged)
    Q_PROPERTY(int cloudCount READ cloudCount NOTIFY cloudCountChanged)
    Q_PROPERTY(QString serviceError READ serviceError NOTIFY serviceErrorChanged)

public:
    // Its folders lie in appDir.
    explicit CCloudModelCtrl(const QString& appDir = QCoreApplication::applicationDirPath());
    ~CCloudModelCtrl() override;

    void InitContext(QQmlContext* context) override;
    void Init() override;
    void OnProjectReady() override;

    QList<QObject*> models();
    int localCount() const { return m_downloaded.size(); }
    int cloudCount() const { return m_serverCount - m_downloaded.size(); }
    // Why the last refresh of the catalogue failed, "" while it did not.
    QString serviceError() const { return m_serviceError; }
    const QList<CModelInfo*>& localTemplates() const { return m_localTemplates; }
    const QList<CModelInfo*>& entries() const { return m_entries; }

public slots:
    void setFilterKey(int filter);
    void setCategory(int category);
    void onShow();
    void onClick(QString name);

signals:
    void modelsChanged();
    void localCountChanged();
    void cloudCountChanged();
    void serviceErrorChanged();
    void loadedCount(int count);
    void loadedPage(int pageNo, int pageSize);

private slots:
    void onLoadedColudCount(QNetworkReply* reply);
    void onLoadedCloudPage(QNetworkReply* reply);

private:
    void loadCloudCache();
    void saveCloudCache();
    void loadLocalTemplates();
    void saveLocalTemplates();
    void scanLocalTemplates();
    CModelInfo* modelInfoFromFolder(const QString& folder);
    void startCloudRefresh();
    void requestPage(int pageNo, int pageSize, void (CCloudModelCtrl::*handler)(QNetworkReply*));
    void requestNextPage(int pageNo);
    void pruneRemovedModels();
    void addListItem(const QJsonObject& item);
    // The parsed reply when it succeeded; otherwise the refresh stops with the reason.
    bool takeReply(QNetworkReply* reply, SCatalogueReply& parsed);
    void stopRefresh(const QString& reason);
    void setServiceError(const QString& text);
    void onModelDownloaded(CModelInfo* entry);
    void onModelImported(CModelInfo* entry);
    void showLocalPage();
    // The scene model list, when the mode has one.
    CSceneModel* sceneModel() const;

    QString m_cloudDir;
    QString m_cachePath;
    int m_pageSize = 30;
    int m_serverCount = 0;
    int m_loadedEntries = 0;
    QList<CModelInfo*> m_entries;
    QMap<QString, CModelInfo*> m_downloaded;
    QStringList m_namesSeen;
    QList<QObject*> m_view;
    QNetworkAccessManager m_network;
    CCloudModelHelper m_helper;
    bool m_firstShow = true;
    int m_filterKey = 0;
    int m_category = 0;
    QString m_localDir;
    QString m_localListPath;
    QList<CModelInfo*> m_localTemplates;
    int m_pendingDownloads = 0;
    QString m_serviceError;
};

}  // namespace Terrix

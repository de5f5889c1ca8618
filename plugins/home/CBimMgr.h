#pragma once

// The models attached to the BIM projects of the home page: per project a
// list of conversion states, one per model, filled from the project store and
// by local conversions of project-data packages, DWG and FBX files, each
// attached to the project once its converter has finished; the project's
// floor information follows every change. UI thread.
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include "conversion/client/CVXMConvertMgr.h"
#include "conversion/client/CVXMConvertState.h"
#include "plugins/home/IMgrObj.h"

namespace HalvoEditor {

class CBimMgr : public QObject, public IMgrObj {
    Q_OBJECT
    Q_PROPERTY(QString currentBimGuid READ currentBimGuid WRITE setCurrentBimGuid NOTIFY currentBimGuidChanged)
    Q_PROPERTY(QList<QObject*> projList READ projList NOTIFY projListChanged)
    Q_PROPERTY(bool isConverting READ isConverting NOTIFY isConvertingChanged)

public:
    using State = VXMConvertCommon::CVXMConvertState;
    using ConvertState = State::ConvertState;
    // BIM project GUID to model uid to its state; the objects belong to the manager.
    using ConvertEntryMap = QMap<QString, QMap<QString, QObject*>>;

    // The pending action of an entry.
    enum Action : quint8 { NoAction = 0, ImportAction = 1, ReplaceAction = 2 };

    CBimMgr() = default;
    ~CBimMgr() override = default;

    // Deletes the project's entries after cancelling every conversion.
    virtual void ClearProj(const QString& bimGuid);

    void Init() override;
    void UnInit() override;
    void RegisterContext(QQmlContext* context) override;
    void OnViewReady() override {}

    QString currentBimGuid() const { return m_currentBimGuid; }
    void setCurrentBimGuid(const QString& bimGuid);
    // The current project's entries by uid.
    QList<QObject*> projList() const;
    bool isConverting() const { return m_isConverting; }

    Q_INVOKABLE bool checkedUpdate(QString selectedGuid);

public slots:
    void syncProjList(QString bimGuid);
    void add(QString bimGuid, QUrl file, bool isLevelModel = false, bool levelPerformanceFirst = true);
    void update(QString bimGuid, QUrl file, QString vxmGuid, bool isLevelModel = false,
                bool levelPerformanceFirst = true);
    void remove(QString bimGuid, QString vxmGuid);
    void cancle(QString bimGuid);
    void addDwgProj(QUrl file);
    void addFBXProj(QUrl file);

signals:
    void currentBimGuidChanged();
    void projListChanged();
    void isConvertingChanged(bool inConverting);

protected slots:
    void onReadyConvertVxm(QString uid, QString file, int state);

private:
    enum class Kind { Vxm, Dwg, Fbx };

    State* newEntry(const QString& bimGuid, const QString& uid);
    void queue(const QString& bimGuid, const QUrl& file, Kind kind, bool isLevelModel, bool levelPerformanceFirst);
    bool ImportModelProj(const QString& bimGuid, const QString& uid, const QString& dataDir);
    bool UpdateModelProj(const QString& bimGuid, const QString& oldUid, const QString& newUid, const QString& dataDir);
    void OnModelImported(const QString& bimGuid, const QString& uid);
    void RemoveState(const QString& bimGuid, const QString& vxmGuid);
    void RefreshConverting();
    // Entries of other projects whose conversions were cancelled with the queue.
    void failPendingEntries();

    QString m_currentBimGuid;
    VXMConvertCommon::CVXMConvertMgr m_convertMgr;
    ConvertEntryMap m_entries;
    bool m_isConverting = false;
};

}  // namespace HalvoEditor

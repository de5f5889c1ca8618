#pragma once

#include <QJsonArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <set>

#include "conversion/client/CZKGConvert.h"
#include "framework/kernel/IMgrObject.h"
#include "plugins/editor/core/IConvertBusy.h"

namespace Terrix {

// "ZKGConvertMgr": has the native-model content of BIM projects turned into
// glTF files for a component, each in a converter process, and hands the
// results to the BIM import controller. Converting while a component waits
// for its final reply. UI thread.
class CZKGConvertMgr : public QObject, public QORA::IMgrObject, public IConvertBusy {
    Q_OBJECT

public:
    QString GetName() const override;
    bool Init() override;
    bool UnInit() override;

    Q_INVOKABLE void convert(const QString& compID, const QString& bimGuid, const QStringList& outlineModelGuid,
                             bool asComp);
    bool isConverting() const { return !m_pending.empty(); }
    bool IsConvertBusy() const override { return isConverting(); }

    // The glTF files of a converted reply by project-data model GUID: each
    // entry's "vxmPath" followed by each part of its "childs", empty parts kept.
    static QMap<QString, QStringList> ResultFiles(const QJsonArray& gltfPathList);

public slots:
    void onReadyConvertZkg(const QString& compID, const QJsonArray& gltfPathList, int state);
    // A session that ends before its final reply fails its component.
    void onSessionDisconnected(const QString& uid);

signals:
    void isConvertingChanged(bool inConverting);

private:
    void Finish(const QString& compID, const QMap<QString, QStringList>& result, int state);

    VXMConvertCommon::CZKGConvert m_client;
    std::set<QString> m_pending;
};

}  // namespace Terrix

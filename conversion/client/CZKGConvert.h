#pragma once

#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include "conversion/client/ConvertWorkerThread.h"

namespace VXMConvertCommon {

// Native-model to glTF conversions of a BIM project's outline models for one
// component, each started at once in a converter process of its own, named by
// the component GUID. Emit convertZkg to request one.
class CZKGConvert : public QObject
{
    Q_OBJECT
public:
    CZKGConvert();
    ~CZKGConvert() override;

    void Init();
    void UnInit();

signals:
    void convertZkg(const QString& compID, const QString& bimGuid, const QStringList& outlineModelGuid, bool asComp);
    // Every reply of a conversion.
    void readyConvertZkg(const QString& compID, const QJsonArray& gltfPathList, int state);
    // The session of that component ended.
    void sessionDisconnected(const QString& uid);
    void quit();
    void quitWithUid(const QString& uid);

private:
    ConvertWorkerThread m_workerThread;
};

}  // namespace VXMConvertCommon

#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "conversion/client/ConvertItem.h"
#include "conversion/client/ConvertWorkerThread.h"

namespace VXMConvertCommon {

// A queue of project-data, DWG and FBX conversions run one at a time, each
// in a converter process of its own; every state of every conversion is
// reported by sigConvertVxmStateNty. Used on the thread that made it:
// construct, Init once, requests, UnInit before destruction.
class CVXMConvertMgr : public QObject
{
    Q_OBJECT
public:
    CVXMConvertMgr();
    ~CVXMConvertMgr() override;

    void Init();
    // Ends every session and the worker thread; the queue stays as it is.
    void UnInit();
    void ConvertVxm(const QString& uid, const QString& file, int nConvertType);
    void ConvertDwg(const QString& uid, const QString& file);
    void ConvertFBX(const QString& uid, const QString& file);
    // Ends the running conversion's session and empties the queue.
    void CancleAllConvert();
    // Takes the conversion out of the queue, ending its session when it runs,
    // and starts the next; its failure is reported. False for an unknown uid.
    bool CancelConvert(const QString& uid);
    // True while any queued item, running or waiting, is a project-data item.
    bool isVxmConverting() const;

signals:
    void sigConvertVxmStateNty(const QString& uid, const QString& file, int state);
    // Why the converter failed a conversion; before its failed state.
    void sigConvertFailReason(const QString& uid, const QString& reason);
    void sigConvertVxm(const QString& uid, const QString& filePath, int nConvertType);
    void sigConvertDwg(const QString& uid, const QString& filePath);
    void sigConvertFBX(const QString& uid, const QString& filePath);
    void sigCancleConvert(const QString& uid);
    void sigCancleAllConvert();

private slots:
    void onConvertVxmNty(const QString& convertID, const QString& file, int nState);
    void onConvertDwgNty(const QString& convertID, const QString& file, int nState);
    void onConvertFBXNty(const QString& convertID, const QString& file, int nState);
    void onSessionDisonnected(const QString& convertID);

private:
    void Enqueue(const ConvertItem& item);
    void StartConvert();
    void RemoveConvert(const QString& uid);
    void OnState(const QString& convertID, const QString& file, int nState);

    QList<ConvertItem> m_queue;
    bool m_running = false;
    ConvertWorkerThread m_workerThread;
};

}  // namespace VXMConvertCommon

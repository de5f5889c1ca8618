/*
 * Passes model conversion requests to a worker thread and its replies back, by connecting signals
 * to signals. It keeps no queue, so requests go straight to the worker. Init must run before
 * convertZkg is emitted, or nothing receives it.
 */
#include "conversion/client/CZKGConvert.h"

#include <QMap>
#include <QMetaType>

#include "conversion/client/CConvertWorker.h"

namespace VXMConvertCommon {

CZKGConvert::CZKGConvert() = default;

CZKGConvert::~CZKGConvert() {
    if (m_workerThread.IsRunning()) emit quit();
}

void CZKGConvert::Init() {
    qRegisterMetaType<QMap<QString, QString>>();
    m_workerThread.Start();
    CConvertWorker* worker = m_workerThread.Worker();
    connect(this, &CZKGConvert::convertZkg, worker, &CConvertWorker::onConvertZkg);
    connect(this, &CZKGConvert::quit, worker, &CConvertWorker::onQuit);
    connect(this, &CZKGConvert::quitWithUid, worker, &CConvertWorker::onQuitWithUid);
    connect(worker, &CConvertWorker::readyConvertZkg, this, &CZKGConvert::readyConvertZkg);
    connect(worker, &CConvertWorker::sessionDisconnected, this, &CZKGConvert::sessionDisconnected);
}

void CZKGConvert::UnInit() {
    if (!m_workerThread.IsRunning()) return;
    // Posted before the thread's quit, so the worker handles it first.
    emit quit();
    m_workerThread.Quit();
}

}  // namespace VXMConvertCommon

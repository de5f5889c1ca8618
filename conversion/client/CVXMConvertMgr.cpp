/*
 * Runs conversion requests one after another on a worker thread. A request joins a queue whose
 * front entry is handed to the worker by signal; the worker's replies come back as signals, and a
 * final state or a session end takes the entry out and starts the next. Queue and running flag
 * have no lock, so both belong to the manager's thread. Init has to precede the first request,
 * because its connections carry the requests to the worker.
 */
#include "conversion/client/CVXMConvertMgr.h"

#include <QMap>
#include <QMetaType>

#include "conversion/client/CConvertWorker.h"
#include "conversion/protocol/ConvertProtocol.h"

namespace VXMConvertCommon {

CVXMConvertMgr::CVXMConvertMgr() = default;

CVXMConvertMgr::~CVXMConvertMgr() {
    // The quit request is queued to the worker here, ahead of the thread's own quit, which the
    // destructor of m_workerThread posts after this body.
    if (m_workerThread.IsRunning()) emit sigCancleAllConvert();
}

void CVXMConvertMgr::Init() {
    qRegisterMetaType<QMap<QString, QString>>();
    m_workerThread.Start();
    // The worker already lives on its thread, so these automatic connections are queued in both
    // directions and the slots here run on the manager's thread.
    CConvertWorker* worker = m_workerThread.Worker();
    connect(this, &CVXMConvertMgr::sigConvertVxm, worker, &CConvertWorker::onConvertVxm);
    connect(this, &CVXMConvertMgr::sigConvertDwg, worker, &CConvertWorker::onConvertDwg);
    connect(this, &CVXMConvertMgr::sigConvertFBX, worker, &CConvertWorker::onConvertFBX);
    connect(this, &CVXMConvertMgr::sigCancleAllConvert, worker, &CConvertWorker::onQuit);
    connect(this, &CVXMConvertMgr::sigCancleConvert, worker, &CConvertWorker::onQuitWithUid);
    connect(worker, &CConvertWorker::readyConvertVxm, this, &CVXMConvertMgr::onConvertVxmNty);
    connect(worker, &CConvertWorker::readyConvertDwg, this, &CVXMConvertMgr::onConvertDwgNty);
    connect(worker, &CConvertWorker::readyConvertFBX, this, &CVXMConvertMgr::onConvertFBXNty);
    connect(worker, &CConvertWorker::sessionDisconnected, this, &CVXMConvertMgr::onSessionDisonnected);
    connect(worker, &CConvertWorker::failReason, this, &CVXMConvertMgr::sigConvertFailReason);
}

void CVXMConvertMgr::UnInit() {
    if (!m_workerThread.IsRunning()) return;
    emit sigCancleAllConvert();
    m_workerThread.Quit();
}

void CVXMConvertMgr::ConvertVxm(const QString& uid, const QString& file, int nConvertType) {
    Enqueue({uid, file, nConvertType, ConvertItem::Vxm});
}

void CVXMConvertMgr::ConvertDwg(const QString& uid, const QString& file) {
    Enqueue({uid, file, 0, ConvertItem::Dwg});
}

void CVXMConvertMgr::ConvertFBX(const QString& uid, const QString& file) {
    Enqueue({uid, file, 0, ConvertItem::FBX});
}

void CVXMConvertMgr::Enqueue(const ConvertItem& item) {
    m_queue.append(item);
    StartConvert();
}

void CVXMConvertMgr::StartConvert() {
    // The running entry stays at the front until it ends, so index 0 together with m_running
    // identifies it.
    if (m_queue.isEmpty() || m_running) return;
    m_running = true;
    const ConvertItem& head = m_queue.front();
    switch (head.kind) {
    case ConvertItem::Vxm: emit sigConvertVxm(head.uid, head.file, head.nConvertType); break;
    case ConvertItem::Dwg: emit sigConvertDwg(head.uid, head.file); break;
    case ConvertItem::FBX: emit sigConvertFBX(head.uid, head.file); break;
    }
}

// Takes out only the first entry with the uid, so of two requests sharing one uid the second stays
// queued. An unknown uid changes nothing, not even the running flag.
void CVXMConvertMgr::RemoveConvert(const QString& uid) {
    for (auto item = m_queue.begin(); item != m_queue.end(); ++item) {
        if (item->uid != uid) continue;
        m_queue.erase(item);
        // StartConvert returns early while the flag is set, so it is cleared first.
        m_running = false;
        StartConvert();
        return;
    }
}

// Waiting entries are dropped without a state report; only the front one's session is told to
// quit.
void CVXMConvertMgr::CancleAllConvert() {
    if (m_running && !m_queue.isEmpty()) emit sigCancleConvert(m_queue.front().uid);
    m_queue.clear();
    m_running = false;
}

bool CVXMConvertMgr::CancelConvert(const QString& uid) {
    for (int index = 0; index < m_queue.size(); ++index) {
        if (m_queue.at(index).uid != uid) continue;
        const bool running = index == 0 && m_running;
        m_queue.removeAt(index);
        if (running) {
            emit sigCancleConvert(uid);
            m_running = false;
        }
        // Reported for a waiting entry too, with an empty file as no converter reply is involved.
        emit sigConvertVxmStateNty(uid, QString(), int(ConvertProtocol::ConvertState::ConvertFailed));
        StartConvert();
        return true;
    }
    return false;
}

bool CVXMConvertMgr::isVxmConverting() const {
    for (const ConvertItem& item : m_queue)
        if (item.kind == ConvertItem::Vxm) return true;
    return false;
}

void CVXMConvertMgr::onConvertVxmNty(const QString& convertID, const QString& file, int nState) {
    OnState(convertID, file, nState);
}

void CVXMConvertMgr::onConvertDwgNty(const QString& convertID, const QString& file, int nState) {
    OnState(convertID, file, nState);
}

void CVXMConvertMgr::onConvertFBXNty(const QString& convertID, const QString& file, int nState) {
    OnState(convertID, file, nState);
}

// Removal comes before the report, so listeners see a queue without the finished entry and with
// the next one already requested.
void CVXMConvertMgr::OnState(const QString& convertID, const QString& file, int nState) {
    if (ConvertProtocol::isFinalState(nState)) RemoveConvert(convertID);
    emit sigConvertVxmStateNty(convertID, file, nState);
}

// A session also ends after a normal finish. The entry is then usually gone already, yet the
// report still goes out: a conversion with state 2 is followed by state 3 with an empty file.
void CVXMConvertMgr::onSessionDisonnected(const QString& convertID) {
    RemoveConvert(convertID);
    emit sigConvertVxmStateNty(convertID, QString(), int(ConvertProtocol::ConvertState::ConvertFailed));
}

}  // namespace VXMConvertCommon

/*
 * Fetches one of two relation lists with a blocking request and reports it, converted to dialog
 * entries, through a single signal.
 */
#include "plugins/sdk/CBimProjWorker.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonObject>

#include "plugins/sdk/BimModelEntries.h"
#include "plugins/sdk/SdkHttp.h"

namespace HalvoPlugin {

void CBimProjWorker::getBimProjList() {
    fetch(QStringLiteral("/bim/relation/"), false);
}

void CBimProjWorker::getDWGBimProjList() {
    fetch(QStringLiteral("/bim/relation/dwg"), true);
}

// The session's address carries its key, so the list needs no cookies here.
void CBimProjWorker::fetch(const QString& route, bool dwg) {
    const QString base = qApp->property("sdkAddr").toString();
    QJsonObject reply;
    if (!HttpGetJson(base, route, nullptr, reply)) {
        qDebug().noquote() << "CBimProjWorker" << route << "failed";
        // A failure is reported too, with an empty list, so the receiver gets an answer to each
        // request.
        emit sigSyncBimProjList(QJsonArray(), false);
        return;
    }
    qDebug().noquote() << "CBimProjWorker" << route << "items:" << reply.value("data").toArray().size();
    // A reply without a "data" array counts as a success with no entries.
    emit sigSyncBimProjList(BimModelEntries(reply.value("data").toArray(), dwg), true);
}

}  // namespace HalvoPlugin

/*
 * Runs conversions through m_client and keeps in m_pending the ids of components whose final reply
 * is outstanding. convert sends the request and adds the id; the client answers through the two
 * slots, which Init connects, and both lead to Finish. Finish hands the result to the
 * CBimController and removes the id. The busy signal goes out as true on each convert, but as
 * false only when the set becomes empty.
 */
#include "plugins/editor/core/CZKGConvertMgr.h"

#include <QJsonObject>

#include "plugins/biz/BizLookup.h"
#include "plugins/editor/core/CBimController.h"
#include "plugins/editor/core/CEditFrame.h"
#include "plugins/editor/core/CViewControllerMgr.h"
#include "plugins/editor/core/EditorKeys.h"

namespace Terrix {

namespace {

constexpr int kConverted = 2;
constexpr int kFailed = 3;

CBimController* ResultKeeper() {
    auto* controllers = BIZHUB::FindMgr<CViewControllerMgr>(kViewControllerMgrName);
    return controllers ? controllers->getController<CBimController>() : nullptr;
}

}  // namespace

QString CZKGConvertMgr::GetName() const {
    return QString::fromLatin1(kZkgConvertMgrName);
}

bool CZKGConvertMgr::Init() {
    connect(&m_client, &VXMConvertCommon::CZKGConvert::readyConvertZkg, this, &CZKGConvertMgr::onReadyConvertZkg);
    connect(&m_client, &VXMConvertCommon::CZKGConvert::sessionDisconnected, this,
            &CZKGConvertMgr::onSessionDisconnected);
    m_client.Init();
    return true;
}

bool CZKGConvertMgr::UnInit() {
    m_client.UnInit();
    return true;
}

void CZKGConvertMgr::convert(const QString& compID, const QString& bimGuid, const QStringList& outlineModelGuid,
                             bool asComp) {
    emit m_client.convertZkg(compID, bimGuid, outlineModelGuid, asComp);
    m_pending.insert(compID);
    emit isConvertingChanged(true);
}

QMap<QString, QStringList> CZKGConvertMgr::ResultFiles(const QJsonArray& gltfPathList) {
    QMap<QString, QStringList> result;
    for (const QJsonValue& element : gltfPathList) {
        const QJsonObject entry = element.toObject();
        const QString path = entry.value(QStringLiteral("vxmPath")).toString();
        // Entries with the same GUID add to one list. With "vxmPath" m/ and "childs" a,b the files
        // are m/a and m/b; an empty "childs" splits into one empty part and yields the path
        // itself.
        QStringList& files = result[entry.value(QStringLiteral("vxmGuid")).toString()];
        for (const QString& child : entry.value(QStringLiteral("childs")).toString().split(QLatin1Char(',')))
            files.append(path + child);
    }
    return result;
}

void CZKGConvertMgr::onReadyConvertZkg(const QString& compID, const QJsonArray& gltfPathList, int state) {
    // A state other than these two leaves the component pending.
    if (state == kConverted) Finish(compID, ResultFiles(gltfPathList), state);
    if (state == kFailed) Finish(compID, {}, state);
}

void CZKGConvertMgr::onSessionDisconnected(const QString& uid) {
    // After the final reply the id is gone, so a later disconnect does not overwrite the result
    // with a failure.
    if (m_pending.count(uid)) Finish(uid, {}, kFailed);
}

void CZKGConvertMgr::Finish(const QString& compID, const QMap<QString, QStringList>& result, int state) {
    if (CBimController* keeper = ResultKeeper()) keeper->setConvertResult(compID, result, state);
    // erase returns 0 for an id that is not pending, so a repeated final reply does not announce
    // the end a second time.
    if (m_pending.erase(compID) && m_pending.empty()) emit isConvertingChanged(false);
}

}  // namespace Terrix

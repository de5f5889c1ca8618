/*
 * Turns the service's region answers into the items the region pickers show. Both lists are
 * fetched through the project manager and pass through RegionItems; child lists are then kept by
 * parent id.
 */
#include "plugins/home/CAdministrativeRegion.h"

#include <QJsonObject>

#include "plugins/home/CHomeApp.h"
#include "plugins/home/CProjectMgr.h"

namespace HalvoEditor {

namespace {

// Renames "lat" and "lon"; a missing field becomes an empty string or 0 rather than dropping the
// region.
QJsonArray RegionItems(const QJsonArray& answer) {
    QJsonArray items;
    for (const QJsonValue& value : answer) {
        const QJsonObject region = value.toObject();
        items.append(QJsonObject{{"id", region.value("id").toString()},
                                 {"name", region.value("name").toString()},
                                 {"latitude", region.value("lat").toDouble()},
                                 {"longitude", region.value("lon").toDouble()}});
    }
    return items;
}

}  // namespace

void CAdministrativeRegion::LoadCountryRegions() {
    CProjectMgr* projects = CHomeApp::GetInstance().GetMgr<CProjectMgr>();
    QString country;
    QJsonArray answer;
    // The country must be known before its regions can be asked for. On failure the old list stays
    // and no signal is sent.
    if (!projects || !projects->GetCountryList(country) || !projects->GetChildRegions(country, answer)) return;
    m_cityArray = RegionItems(answer);
    emit cityArrayChanged();
}

QJsonArray CAdministrativeRegion::getChildRegionList(QString parentId) {
    const auto cached = m_children.find(parentId);
    if (cached != m_children.end()) return cached.value();
    CProjectMgr* projects = CHomeApp::GetInstance().GetMgr<CProjectMgr>();
    QJsonArray answer;
    // Returns before the insert, so a failure is not remembered, while a successful empty answer
    // is.
    if (!projects || !projects->GetChildRegions(parentId, answer)) return {};
    const QJsonArray items = RegionItems(answer);
    m_children.insert(parentId, items);
    return items;
}

}  // namespace HalvoEditor

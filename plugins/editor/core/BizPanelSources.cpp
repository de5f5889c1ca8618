/*
 * Supplies the weather, roaming and display panels with their C++ data sources. Publish gives the
 * QML context bare pointers, so this object has to outlive the QML that reads them. The display
 * panel works on a type model that belongs to the visibility controller: the proxy derives text
 * and check state from each row's record, and a click writes the changed record back before the
 * controller is told to show or hide that type.
 */
#include "plugins/editor/core/BizPanelSources.h"

#include <QByteArray>
#include <QHash>
#include <QQmlContext>
#include <QQmlEngine>
#include <QVariantMap>

#include "plugins/biz/CPanelSources.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/core/CVisibleControll.h"

namespace Terrix {

QVariant CTypeCheckModel::data(const QModelIndex& index, int role) const {
    const QVariantMap record = QIdentityProxyModel::data(index, kItemRecordRole).toMap();
    if (role == Qt::DisplayRole) return record.value(QStringLiteral("name"));
    // A record without a "visible" key counts as shown, so its box is checked.
    if (role == Qt::CheckStateRole)
        return record.value(QStringLiteral("visible"), true).toBool() ? Qt::Checked : Qt::Unchecked;
    return QIdentityProxyModel::data(index, role);
}

QHash<int, QByteArray> CTypeCheckModel::roleNames() const {
    return {{Qt::DisplayRole, QByteArrayLiteral("display")},
            {Qt::CheckStateRole, QByteArrayLiteral("checkState")}};
}

CDisplaySource::CDisplaySource(CVisibleControll* visibility) : m_visibility(visibility) {
    if (visibility) m_model.setSourceModel(visibility->typeModel());
}

void CDisplaySource::TreeNodeCheck(const QModelIndex& theIndex, int chkState) {
    // mapToSource accepts only this proxy's own indexes. An invalid index has a null model and is
    // dropped here too.
    if (!m_visibility || theIndex.model() != &m_model) return;
    const QModelIndex type = m_model.mapToSource(theIndex);
    QVariantMap record = type.data(kItemRecordRole).toMap();
    // A partial check counts as hidden, since only Qt::Checked passes.
    const bool visible = chkState == Qt::Checked;
    record.insert(QStringLiteral("visible"), visible);
    m_visibility->typeModel()->setData(type, record, kItemRecordRole);
    m_visibility->updateVisible(record.value(QStringLiteral("name")).toString(), visible);
}

void CDisplaySource::ExpandAll(QObject* /*tree*/) {}

CBizPanelSources::CBizPanelSources(CVisibleControll* visibility)
    : m_weather(std::make_unique<BIZHUB::CWeatherSource>()),
      m_roam(std::make_unique<BIZHUB::CRoamSource>()),
      m_display(std::make_unique<CDisplaySource>(visibility)) {}

CBizPanelSources::~CBizPanelSources() = default;

void CBizPanelSources::Publish(QQmlContext* context, QQmlEngine* engine) {
    engine->addImportPath(QStringLiteral("qrc:/bizhub/qmls"));
    context->setContextProperty(QStringLiteral("weatherSource"), m_weather.get());
    context->setContextProperty(QStringLiteral("roamSource"), m_roam.get());
    context->setContextProperty(QStringLiteral("displaySource"), m_display.get());
}

}  // namespace Terrix

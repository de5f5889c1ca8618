/*
 * Decides which source rows to show by calling a method of another object through Qt's meta-object
 * system. A new filter object or new filter data goes through UpdateFilter, which makes the base
 * class ask filterAcceptsRow again. Without a filter object, or when the call fails, the base
 * class decides.
 */
#include "framework/utility/CSortFilterProxyModel.h"

#include <QDebug>
#include <QRegExp>

namespace NWUTILITY {

CSortFilterProxyModel::CSortFilterProxyModel(QObject* parent) : QSortFilterProxyModel(parent) {
    connect(this, &QSortFilterProxyModel::sourceModelChanged, this, &CSortFilterProxyModel::sourceChanged);
}

void CSortFilterProxyModel::SetFilterData(const QJsonValue& data) {
    m_filterData = data;
    UpdateFilter();
    emit filterDataChanged();
}

void CSortFilterProxyModel::SetSource(QObject* source) { setSourceModel(qobject_cast<QAbstractItemModel*>(source)); }

void CSortFilterProxyModel::SetSortFilter(QObject* sortFilter) {
    m_sortFilter = sortFilter;
    UpdateFilter();
    emit sortFilterChanged();
}

void CSortFilterProxyModel::UpdateFilter() {
    // The pattern matches any text, so the base filter hides nothing; setting it is what triggers
    // the new filter run.
    setFilterRegExp(QRegExp(QStringLiteral("**"), filterCaseSensitivity(), QRegExp::Wildcard));
}

bool CSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (!m_sortFilter) return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
    bool accepted = true;
    // invokeMethod compares argument type names, so a filterRow declared with other types is not
    // found.
    if (QMetaObject::invokeMethod(m_sortFilter.data(), "filterRow", Qt::DirectConnection, Q_RETURN_ARG(bool, accepted),
                                  Q_ARG(QAbstractItemModel*, sourceModel()), Q_ARG(QJsonValue, m_filterData),
                                  Q_ARG(int, sourceRow), Q_ARG(QModelIndex, sourceParent)))
        return accepted;
    qDebug() << m_sortFilter->metaObject()->className() << "can't find filterRow";
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}

}  // namespace NWUTILITY

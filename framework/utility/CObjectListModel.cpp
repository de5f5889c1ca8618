/*
 * Answers the view's queries for a flat list by asking the subclass for its count and entries; an
 * entry has no child rows.
 */
#include "framework/utility/CObjectListModel.h"

namespace NWUTILITY {

CObjectListModelBase::CObjectListModelBase(const QByteArray& roleName, QObject* parent)
    : QAbstractListModel(parent), m_roleName(roleName) {}

int CObjectListModelBase::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : entryCount();
}

QVariant CObjectListModelBase::data(const QModelIndex& index, int role) const {
    // entryObject may return null for a row past the end, which becomes an invalid QVariant below.
    QObject* entry = role == kEntryRole && index.isValid() && !index.parent().isValid() ? entryObject(index.row()) : nullptr;
    return entry ? QVariant::fromValue(entry) : QVariant();
}

QHash<int, QByteArray> CObjectListModelBase::roleNames() const {
    return {{kEntryRole, m_roleName}};
}

}  // namespace NWUTILITY

/*
 * Walks an item tree to send expand and collapse signals, and to build a pruned copy for a search
 * text. search hands both root items to searchAndClone, which asks the match callback about items
 * and copies those to keep into a second CTreeModel. The callback starts out as defaultMatch and
 * can be replaced.
 */
#include "framework/utility/CTreeModel.h"

#include <QDebug>
#include <QJsonObject>
#include <QVariantMap>

namespace NWUTILITY {

CTreeModel::CTreeModel(QObject* parent) : QStandardItemModel(parent) {
    setColumnCount(1);
    m_searchCallback = [this](const QVariant& data, const QString& text) { return defaultMatch(data, text); };
}

QHash<int, QByteArray> CTreeModel::roleNames() const { return {{TitleRole, QByteArrayLiteral("title")}}; }

// An empty search text is contained in any string, so it matches every string, map and JSON
// object, even one without the key; data of other types does not match.
bool CTreeModel::defaultMatch(const QVariant& data, const QString& text) const {
    if (data.isNull() || !data.isValid()) return false;
    const QByteArray type = data.typeName();
    if (type == "QString") return data.toString().contains(text, Qt::CaseInsensitive);
    if (type == "QVariantMap") return data.toMap().value(m_searchKey).toString().contains(text, Qt::CaseInsensitive);
    if (type == "QJsonObject")
        return data.toJsonObject().value(m_searchKey).toVariant().toString().contains(text, Qt::CaseInsensitive);
    return false;
}

void CTreeModel::expandAll() { expandItems(invisibleRootItem()); }

void CTreeModel::collapseAll() { collapseItems(invisibleRootItem()); }

void CTreeModel::expandItems(QStandardItem* item) {
    if (!item) return;
    // Parents are signalled before their children. The first call is for the invisible root, whose
    // index is invalid, so receivers must accept such an index.
    emit expand(item->index());
    for (int row = 0; row < item->rowCount(); ++row) expandItems(item->child(row));
}

void CTreeModel::collapseItems(QStandardItem* item) {
    if (!item) return;
    emit collapse(item->index());
    for (int row = 0; row < item->rowCount(); ++row) collapseItems(item->child(row));
}

QVariant CTreeModel::search(QString str) {
    if (!m_searchResult) {
        qRegisterMetaType<CTreeModel*>();
        m_searchResult = new CTreeModel(this);
    }
    // Earlier callers hold this same model, so their results are replaced as well.
    m_searchResult->removeRows(0, m_searchResult->rowCount());
    searchAndClone(invisibleRootItem(), m_searchResult->invisibleRootItem(), str);
    return QVariant::fromValue(m_searchResult);
}

bool CTreeModel::searchAndClone(QStandardItem* source, QStandardItem* target, const QString& text) {
    if (!source || !target) return false;
    bool copied = false;
    for (int row = 0; row < source->rowCount(); ++row) {
        QStandardItem* child = source->child(row);
        if (!child) continue;
        // clone() copies the item without its children, so those are added by the recursion or by
        // deepClone.
        QStandardItem* clone = child->clone();
        // The items below are tried first. With A > B and only B matching, A is kept as the way to
        // B; with only A matching, A is copied with all below it. When something below matches,
        // the callback is not asked about the item itself.
        if (searchAndClone(child, clone, text)) {
            target->appendRow(clone);
            copied = true;
        } else if (m_searchCallback(child->data(TitleRole), text)) {
            target->appendRow(clone);
            deepClone(child, clone);
            copied = true;
        } else {
            // appendRow gives a kept clone to its parent; this one has no owner and must be
            // deleted here.
            delete clone;
        }
    }
    return copied;
}

void CTreeModel::deepClone(QStandardItem* source, QStandardItem* target) {
    for (int row = 0; row < source->rowCount(); ++row) {
        QStandardItem* child = source->child(row);
        if (!child) continue;
        QStandardItem* clone = child->clone();
        target->appendRow(clone);
        deepClone(child, clone);
    }
}

void CTreeModel::freshModel() {
    beginResetModel();
    endResetModel();
}

void CTreeModel::showTree(QStandardItem* item) {
    if (!item) return;
    qWarning() << item->data(TitleRole) << item->index();
    for (int row = 0; row < item->rowCount(); ++row) showTree(item->child(row));
}

}  // namespace NWUTILITY

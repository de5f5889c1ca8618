#pragma once

// A list model of QObject entries that it owns, as QML lists read them: one
// row per entry and one role, Qt::UserRole (256), under a name the model
// gives, whose value is the entry itself.
#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QVariant>

#include <algorithm>

namespace NWUTILITY {

class CObjectListModelBase : public QAbstractListModel {
    Q_OBJECT

public:
    static constexpr int kEntryRole = Qt::UserRole;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The entry, as a QObject pointer, for kEntryRole and a row of the list; otherwise invalid.
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    CObjectListModelBase(const QByteArray& roleName, QObject* parent);

    virtual int entryCount() const = 0;
    virtual QObject* entryObject(int row) const = 0;

private:
    QByteArray m_roleName;
};

// The entries are T, a QObject subclass without a parent: deleted at once
// when they are removed or replaced and with the model, unless taken out.
template <class T>
class CObjectListModel : public CObjectListModelBase {
public:
    // What becomes of the entries a reset replaces.
    enum class OldEntries { DeleteNow, DeleteLater };

    ~CObjectListModel() override {
        if (m_entries.isEmpty()) return;
        beginResetModel();
        const QList<T*> old = m_entries;
        m_entries.clear();
        endResetModel();
        qDeleteAll(old);
    }

protected:
    explicit CObjectListModel(const QByteArray& roleName, QObject* parent = nullptr)
        : CObjectListModelBase(roleName, parent) {}

    const QList<T*>& entries() const { return m_entries; }
    bool isRow(int row) const { return row >= 0 && row < m_entries.size(); }
    // Null for a row outside the list.
    T* entryAt(int row) const { return isRow(row) ? m_entries.at(row) : nullptr; }
    // The first row whose entry matches; -1 for none.
    template <class Match>
    int findRow(Match match) const {
        const auto found = std::find_if(m_entries.cbegin(), m_entries.cend(), match);
        return found == m_entries.cend() ? -1 : int(found - m_entries.cbegin());
    }

    void appendEntry(T* entry) { insertEntry(m_entries.size(), entry); }
    void insertEntry(int row, T* entry) {
        beginInsertRows(QModelIndex(), row, row);
        m_entries.insert(row, entry);
        endInsertRows();
    }
    // Deletes the row's entry once the views have let go of it.
    void removeEntry(int row) { delete takeEntry(row); }
    // The caller owns the entry then.
    T* takeEntry(int row) {
        beginRemoveRows(QModelIndex(), row, row);
        T* entry = m_entries.takeAt(row);
        endRemoveRows();
        return entry;
    }
    // Always a model reset, also from and to an empty list.
    void resetEntries(const QList<T*>& entries, OldEntries old = OldEntries::DeleteNow) {
        beginResetModel();
        const QList<T*> replaced = m_entries;
        m_entries = entries;
        endResetModel();
        for (T* entry : replaced)
            if (old == OldEntries::DeleteNow) delete entry;
            else entry->deleteLater();
    }
    // A model reset only when there are entries.
    void clearEntries() {
        if (!m_entries.isEmpty()) resetEntries({});
    }
    // Within a model reset; the entries keep their state.
    void swapEntries(int first, int second) {
        beginResetModel();
        m_entries.swapItemsAt(first, second);
        endResetModel();
    }

private:
    int entryCount() const final { return m_entries.size(); }
    QObject* entryObject(int row) const final { return entryAt(row); }

    QList<T*> m_entries;
};

}  // namespace NWUTILITY

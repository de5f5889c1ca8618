#pragma once

#include <QModelIndex>
#include <QStandardItemModel>
#include <QVariant>

#include <functional>

namespace NWUTILITY {

// A one-column tree for QML tree views: each item keeps a string, a map or a
// JSON object at role "title" (Qt::UserRole + 1). It asks the view to expand
// and collapse, and builds a filtered copy of itself for a search text.
class CTreeModel : public QStandardItemModel {
    Q_OBJECT

public:
    static constexpr int TitleRole = Qt::UserRole + 1;
    using SearchCallback = std::function<bool(const QVariant& data, const QString& text)>;

    explicit CTreeModel(QObject* parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void expandAll();
    Q_INVOKABLE void collapseAll();
    // The filtered copy: items that match with their whole subtree, and the
    // branches that lead to matches. The same model every time, refilled.
    Q_INVOKABLE QVariant search(QString str);
    // Begins and ends a model reset, so that every view reloads.
    Q_INVOKABLE void freshModel();

    // The key the default match looks up in map and JSON-object data ("name").
    void setSearchKey(const QString& key) { m_searchKey = key; }
    const QString& searchKey() const { return m_searchKey; }
    void setSearchCallback(SearchCallback callback) { m_searchCallback = std::move(callback); }
    void reflushTreeModel() { emit reflushModel(); }
    // Logs the item's data and index, and those of every item below it, as warnings.
    void showTree(QStandardItem* item);

signals:
    void expand(QModelIndex index);
    void collapse(QModelIndex index);
    void reflushModel();

protected:
    void expandItems(QStandardItem* item);
    void collapseItems(QStandardItem* item);
    void deepClone(QStandardItem* source, QStandardItem* target);
    bool searchAndClone(QStandardItem* source, QStandardItem* target, const QString& text);

private:
    bool defaultMatch(const QVariant& data, const QString& text) const;

    CTreeModel* m_searchResult = nullptr;  // child of this model
    SearchCallback m_searchCallback;
    QString m_searchKey = QStringLiteral("name");
};

}  // namespace NWUTILITY

#pragma once

// The list model of the server-conversion dialog; it owns its rows.
#include <QAbstractListModel>
#include <QVector>

#include "plugins/home/CVxmConvertData.h"

namespace HalvoEditor {

class CVxmConvertModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int ListDataRole = Qt::UserRole;

    CVxmConvertModel() = default;
    ~CVxmConvertModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE int getCount() const;
    Q_INVOKABLE QString getName(int index) const;
    // Rows of converted models (state 0), which an update may replace.
    Q_INVOKABLE int getValidCount() const;
    Q_INVOKABLE QString getValidName(int index) const;

    void AddData(CVxmConvertData* item);
    // The first row of the guid; null when none.
    CVxmConvertData* FindData(const QString& guid) const;
    // Deletes the rows and takes items as the new ones.
    void ResetData(const QVector<CVxmConvertData*>& items);
    // Takes the first row of the guid out; the caller owns it then.
    CVxmConvertData* RemoveData(const QString& guid);

private:
    int IndexOf(const QString& guid) const;

    QVector<CVxmConvertData*> m_items;
};

}  // namespace HalvoEditor

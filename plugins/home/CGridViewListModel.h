#pragma once

// The list model of the project cards; it owns the cards, in the order they came.
#include <QAbstractListModel>
#include <QList>
#include <QMap>
#include <QString>

#include <vector>

namespace HalvoEditor {

class CGridViewData;

class CGridViewListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int ViewDataRole = Qt::UserRole;
    // The queue value of a conversion that failed on the service.
    static constexpr int ConvertFailed = -1;

    explicit CGridViewListModel(QObject* parent = nullptr);
    ~CGridViewListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void addProjectInfo(HalvoEditor::CGridViewData* proInfo);
    Q_INVOKABLE void removeProjectInfo(QString strGuid);
    Q_INVOKABLE HalvoEditor::CGridViewData* getProjectInfoData(int index) const;
    Q_INVOKABLE HalvoEditor::CGridViewData* getDataByGuid(QString strGuid) const;
    Q_INVOKABLE bool isContain(QString strGuid) const;
    Q_INVOKABLE int count() const;
    Q_INVOKABLE void clear();

    // Project GUID -> the queue places of its conversions (0: running,
    // ConvertFailed: failed).
    void SetConvertTips(const QMap<QString, QList<int>>& tips);

private:
    std::vector<CGridViewData*> m_cards;
};

}  // namespace HalvoEditor

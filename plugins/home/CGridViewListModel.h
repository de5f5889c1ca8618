#pragma once

// The list model of the project cards; it owns the cards, in the order they came.
#include <QList>
#include <QMap>
#include <QString>

#include "framework/utility/CObjectListModel.h"
#include "plugins/home/CGridViewData.h"

namespace HalvoEditor {

// One role, 256 "viewData", the card.
class CGridViewListModel : public NWUTILITY::CObjectListModel<CGridViewData> {
    Q_OBJECT
public:
    // The queue value of a conversion that failed on the service.
    static constexpr int ConvertFailed = -1;

    explicit CGridViewListModel(QObject* parent = nullptr);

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
    int rowOf(const QString& guid) const;
};

}  // namespace HalvoEditor

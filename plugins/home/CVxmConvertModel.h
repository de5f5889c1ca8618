#pragma once

// The list model of the server-conversion dialog; it owns its rows.
#include <QString>
#include <QVector>

#include "framework/utility/CObjectListModel.h"
#include "plugins/home/CVxmConvertData.h"

namespace HalvoEditor {

// One role, 256 "listData", the row.
class CVxmConvertModel : public NWUTILITY::CObjectListModel<CVxmConvertData> {
    Q_OBJECT
public:
    CVxmConvertModel() : CObjectListModel("listData") {}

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
};

}  // namespace HalvoEditor

#pragma once

#include <QObject>
#include <QString>

#include "framework/kernel/IMgrObject.h"
#include "plugins/biz/IBizUtil.h"

namespace Terrix {

inline const char* const kBizDialogMgrName = "BizDialogMgr";

// "BizDialogMgr", the QML context property `bizDialogMgr`: counts the business
// framework's open dialogs and, with the editor's own dialog count, tells
// the home page whether the tab shows a dialog ("dialogShow").
class CBizDialogMgr : public QObject, public QORA::IMgrObject, public BIZHUB::BizUtilObserver {
    Q_OBJECT

public:
    QString GetName() const override { return QString::fromLatin1(kBizDialogMgrName); }
    bool Init() override;
    bool PostInit() override;
    bool UnInit() override;

    void OnDialogOpen() override;
    void OnDialogClose() override;

public slots:
    void onDialogCountChanged();
    // The chosen file, or empty text.
    QString getOpenFile(const QString& title, const QString& folder, const QString& filterList);

private:
    // Business framework dialogs currently open.
    int m_openCount = 0;
};

}  // namespace Terrix

#pragma once

#include <QObject>
#include <QQuickView>
#include <QUrl>
#include <QVariantMap>

#include "framework/kernel/IMgrObject.h"
#include "framework/utility/CWaitingQuestions.h"
#include "framework/utility/ISubject.h"
#include "plugins/biz/IBizUtil.h"
#include "plugins/biz/IMessageBoxMgr.h"

namespace BIZHUB {

// The message boxes in one frameless, stay-on-top QML view whose QML calls
// back through the context object "messageBox". Questions asked while others
// wait each get their own answer: the latest is shown first, and when it is
// answered the one before shows again.
class CMessageBoxMgr : public QObject,
                       public QORA::IMgrObject,
                       public IMessageBoxMgr,
                       public NWUTILITY::ISubject<BizUtilObserver> {
    Q_OBJECT

public:
    CMessageBoxMgr();
    ~CMessageBoxMgr() override;

    QString GetName() const override;
    bool Init() override;

    bool IsVisible() override;
    void Activate() override;
    void ShowProgress() override;
    void ShowTip(const QString& title, const QString& text) override;
    bool Question(const QString& title, const QString& text, const QString& yesText,
                  const QString& noText) override;
    void ShowSource(const QString& url) override;
    int QuestionWithCancel(const QString& title, const QString& text, const QString& yesText,
                           const QString& noText, const QString& cancelText) override;
    void ShowSplash() override;
    void Close() override;
    QQuickView* GetView() override { return &m_view; }
    void AddObserver(BizUtilObserver* observer) override;
    void RemoveObserver(BizUtilObserver* observer) override;

public slots:
    void closeBox();
    void move(int xOffset, int yOffset);
    void callResultCallBack(int result);

private:
    // Loads the box, sets its root properties in order, places, shows and announces it.
    void ShowBox(const QUrl& url, const QList<QPair<const char*, QVariant>>& properties,
                 bool coverWindow = false);
    int Ask(const QList<QPair<const char*, QVariant>>& properties);
    void ShowWaitingQuestion();

    QQuickView m_view;
    QUrl m_progressUrl;
    QUrl m_tipUrl;
    QUrl m_splashUrl;
    NWUTILITY::CWaitingQuestions m_questions{NWUTILITY::CWaitingQuestions::Nesting::Stack};
    int m_result = 0;
};

}  // namespace BIZHUB

#pragma once

// The home page's tips and yes/no questions, and the route of the SDK
// plug-in's messages: to the home page's tip dialog while it is in front,
// otherwise to the editor tab in front.
#include <QObject>
#include <QString>

#include "framework/sdk/SDKObservers.h"
#include "framework/utility/CWaitingQuestions.h"
#include "plugins/home/IMgrObj.h"

namespace HalvoEditor {

class CMessageBoxMgr : public QObject, public IMgrObj, public HalvoSDK::IMessageObserver {
    Q_OBJECT
public:
    // Observes the SDK plug-in's message manager when there is one.
    void Init() override;
    void UnInit() override;
    void RegisterContext(QQmlContext* context) override;

    void OnInfo(const QString& text) override;
    void OnWarn(const QString& text) override;
    void OnError(const QString& text) override;

    void ShowTip(const QString& title, const QString& text);
    // Waits, with the event loop running, for the page's answer. A question
    // asked while another waits replaces it: the earlier one answers false.
    bool ShowCheckBox(const QString& title, const QString& text);

    Q_INVOKABLE void callResultCallBack(bool bResult);

signals:
    void sigShowTip(QString title, QString text);
    void sigCheckBox(QString title, QString text);

private:
    NWUTILITY::CWaitingQuestions m_questions{NWUTILITY::CWaitingQuestions::Nesting::Replace};
};

}  // namespace HalvoEditor

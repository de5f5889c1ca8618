#pragma once

#include <QString>

class QQuickView;

namespace BIZHUB {

class BizUtilObserver;

// "MessageBoxMgr": small top-most QML boxes over the business main window,
// one at a time. Observers hear of every box that opens and closes.
class IMessageBoxMgr {
public:
    virtual bool IsVisible() = 0;
    virtual void Activate() = 0;
    virtual void ShowProgress() = 0;
    virtual void ShowTip(const QString& title, const QString& text) = 0;
    // Waits, handling events, for the answer; true for yes. An empty no text shows only yes.
    virtual bool Question(const QString& title, const QString& text, const QString& yesText,
                          const QString& noText) = 0;
    virtual void ShowSource(const QString& url) = 0;
    // Waits for the answer: 1 yes, 2 no, 0 cancel.
    virtual int QuestionWithCancel(const QString& title, const QString& text, const QString& yesText,
                                   const QString& noText, const QString& cancelText) = 0;
    // Covers the whole main window.
    virtual void ShowSplash() = 0;
    virtual void Close() = 0;
    virtual QQuickView* GetView() = 0;
    virtual void AddObserver(BizUtilObserver* observer) = 0;
    virtual void RemoveObserver(BizUtilObserver* observer) = 0;
    virtual ~IMessageBoxMgr() = default;
};

}  // namespace BIZHUB

#pragma once

#include <QString>
#include <QStringList>

class QQuickItem;

namespace HalvoSDK {

struct CHalvoSession;

// Told of the end of a login. The operations keep this order.
class ILoginObserver {
public:
    virtual void OnLogin(const CHalvoSession& session) = 0;
    virtual void OnLoginFailed() = 0;
    virtual ~ILoginObserver() = default;
};

// Receives the SDK plug-in's messages for the user.
class IMessageObserver {
public:
    virtual ~IMessageObserver() = default;
    virtual void OnInfo(const QString& text) = 0;
    virtual void OnWarn(const QString& text) = 0;
    virtual void OnError(const QString& text) = 0;
};

// The scene editor's side of the BIM project dialog. The operations keep this
// order; those the dialog does not call do nothing by default.
class IVxmObserver {
public:
    virtual ~IVxmObserver() = default;
    virtual void OnDialogOpened(QQuickItem* dialog) { (void)dialog; }
    virtual void OnDialogClosed(QQuickItem* dialog) { (void)dialog; }
    virtual void Reserved3() {}
    virtual void Reserved4() {}
    virtual void Reserved5() {}
    virtual void Reserved6() {}
    virtual void OnListRequested() {}
    virtual void OnListReceived() {}
    virtual void OnDownloadRequested(QStringList guids) { (void)guids; }
    virtual void Reserved10() {}
    virtual void Reserved11() {}
    virtual void OnConvertSimplyMode(QString guid, bool completionFirst) {
        (void)guid;
        (void)completionFirst;
    }
};

}  // namespace HalvoSDK

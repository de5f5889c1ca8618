#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include "framework/kernel/IMgrObject.h"
#include "framework/sdk/IWebObserver.h"
#include "plugins/editor/core/web/ComponentObject.h"
#include "plugins/editor/core/web/EditorObject.h"
#include "plugins/editor/core/web/ProjectObject.h"

class QQmlContext;
class QWebChannel;

namespace HalvoSDK {
class CSDKManager;
class IHalvoSDKPlugin;
}  // namespace HalvoSDK

namespace Terrix {

// The editor's SDK bridge "SDKMgr": runs the SDK plug-in in the tab with the
// tab's session and publishes the three web-channel objects to every SDK web
// page and to the editor's QML.
class CSDKMgr : public QORA::IMgrObject, public HalvoSDK::IWebObserver {
public:
    CSDKMgr();
    ~CSDKMgr() override;
    CSDKMgr(const CSDKMgr&) = delete;
    CSDKMgr& operator=(const CSDKMgr&) = delete;

    QString GetName() const override { return QStringLiteral("SDKMgr"); }
    // Loads the SDK plug-in and hands it the session; a failed start asks the
    // application to quit. The organisation tree arrives later: the BIM
    // dialog's model follows it, a failure shows its reason in a tip.
    bool Init() override;
    // Also takes the component object off the scene selector.
    bool UnInit() override;
    void OnWebChannel(QWebChannel* channel) override;

    // Sets the objects' context properties; with a web manager, observes it
    // and lets it publish itself ("webViewMgr") to the same context.
    void initContext(QQmlContext* context);
    // After the main project opened: the editor object takes its login data and
    // the component object starts following the scene selector.
    void initObjects();
    // The SDK plug-in's name of a BIM project; empty when it has none.
    QString getBimProjName(const QString& bimProjGuid);
    QString getDeviceLogoID(const QString& compGuid);
    // Whether the login belongs to an organisation: the SDK's organisation tree has an id, a name or departments.
    bool hasOrgTree() const;
    // Runs on the window's thread once the organisation tree of the tab's
    // session has arrived or failed, at once when none is on its way; not at
    // all when the receiver is gone first.
    void whenOrgTreeReady(const QObject* receiver, const std::function<void()>& ready);

    EditorObject& editorObject() { return m_editorObject; }
    ProjectObject& projectObject() { return m_projectObject; }
    ComponentObject& componentObject() { return m_componentObject; }
    HalvoSDK::IHalvoSDKPlugin* sdkPlugin() const { return m_sdkPlugin; }
    // Why the SDK plug-in did not start; empty when it runs.
    QString sdkError() const;

private:
    std::unique_ptr<HalvoSDK::CSDKManager> m_sdkManager;
    HalvoSDK::IHalvoSDKPlugin* m_sdkPlugin = nullptr;  // lives in its library
    EditorObject m_editorObject;
    ProjectObject m_projectObject;
    ComponentObject m_componentObject;
    QObject m_orgTreeReceiver;
};

}  // namespace Terrix

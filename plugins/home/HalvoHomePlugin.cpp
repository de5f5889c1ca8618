/*
 * Starts and ends the home window around the application object: the SDK plug-in is set before the
 * application's Init, and the window is made only if that succeeds. UnInit takes things down in
 * reverse and also works when no window was made.
 */
#include "plugins/home/HalvoHomePlugin.h"

#include <QGuiApplication>

#include "plugins/home/CFrameWindow.h"
#include "plugins/home/CHomeApp.h"
#include "plugins/home/CTabMgr.h"

struct HalvoHomePlugin::Private {
    std::unique_ptr<HalvoEditor::CFrameWindow> window;
};

HalvoHomePlugin::HalvoHomePlugin() : d(std::make_unique<Private>()) {}

HalvoHomePlugin::~HalvoHomePlugin() = default;

void HalvoHomePlugin::Init(HalvoSDK::IHalvoSDKPlugin* plugin, const HalvoSDK::CHalvoSession& session) {
    using HalvoEditor::CHomeApp;
    QGuiApplication::setQuitOnLastWindowClosed(true);
    CHomeApp& app = CHomeApp::GetInstance();
    app.SetSDKPlugin(plugin);
    if (!app.Init(session)) return;
    d->window = std::make_unique<HalvoEditor::CFrameWindow>();
    app.SetFrameWindow(d->window.get());
    d->window->showMaximized();
}

void HalvoHomePlugin::UnInit() {
    using HalvoEditor::CHomeApp;
    CHomeApp& app = CHomeApp::GetInstance();
    // The tabs' windows must outlive the home window while the tabs end.
    if (HalvoEditor::CTabMgr* tabs = app.GetMgr<HalvoEditor::CTabMgr>()) tabs->SetView(nullptr);
    // The application drops its pointer before the window is destroyed, so it never holds a dead
    // one.
    app.SetFrameWindow(nullptr);
    d->window.reset();
    app.UnInit();
}

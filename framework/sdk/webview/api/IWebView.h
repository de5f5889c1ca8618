#pragma once

class QUrl;
class QWebChannel;
class QWidget;

namespace HalvoSDK {

// A web view window whose page carries a web channel, made by the web view
// library (HalvoSDKWebView) through its entry kCreateWebViewEntry. The window
// owns the view: the view lives as long as Widget().
class IWebView {
public:
    virtual QWidget* Widget() = 0;
    virtual QWebChannel* WebChannel() const = 0;
    // Loads the page as the program's own, the page the view keeps to.
    virtual void Load(const QUrl& page) = 0;

protected:
    ~IWebView() = default;
};

// The library's entries, C functions: a new view of the parent (a window of
// its own without one), with or without the developer menu.
constexpr const char* kCreateWebViewEntry = "HalvoSDKCreateWebView";
using CreateWebViewFunction = IWebView* (*)(bool isDev, QWidget* parent);
// Starts Qt WebEngine; only before the application object exists.
constexpr const char* kInitWebEngineEntry = "HalvoSDKInitWebEngine";
using InitWebEngineFunction = void (*)();

}  // namespace HalvoSDK

#pragma once

#include <QString>

class QWidget;

namespace HalvoSDK {

class IWebView;

// The web view library (HalvoSDKWebView) beside this library, loaded by the
// first call and kept for the process's life: Qt WebEngine comes with it.

// A new view of the parent; null, with the reason in failure, when the library
// or its entry is missing.
IWebView* CreateWebView(bool isDev, QWidget* parent, QString& failure);

// Starts Qt WebEngine through the library; false, with the reason, when the
// library or its entry is missing.
bool InitWebEngine(QString& failure);

}  // namespace HalvoSDK

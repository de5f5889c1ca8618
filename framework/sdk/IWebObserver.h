#pragma once

class QWebChannel;

namespace HalvoSDK {

// Publishes its objects on every page the web view manager opens.
class IWebObserver {
public:
    virtual ~IWebObserver() = default;
    // Called before the page loads, with the page's channel.
    virtual void OnWebChannel(QWebChannel* channel) = 0;
};

}  // namespace HalvoSDK

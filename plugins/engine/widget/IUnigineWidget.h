#pragma once

#include <QtPlugin>

class QWidget;

namespace QORA {
namespace UNIGINE {

class IViewport;

// The render widget as other plug-ins hold it.
class IUnigineWidget {
public:
    virtual ~IUnigineWidget() = default;
    // The widget itself.
    virtual QWidget* GetWidget() = 0;
    // Attaches the viewport and starts the frame timer; null detaches and stops it.
    // The viewport is not owned.
    virtual void SetViewPort(IViewport* viewport) = 0;
};

}  // namespace UNIGINE
}  // namespace QORA

Q_DECLARE_INTERFACE(QORA::UNIGINE::IUnigineWidget, "IUnigineWidget")

#include "plugins/biz/CBizMgr.h"

#include <QQuickWindow>
#include <QSGRendererInterface>

#include "plugins/biz/BizNames.h"
#include "plugins/biz/CBizUtil.h"
#include "plugins/biz/CBizViewContext.h"
#include "plugins/biz/CVistrelFrame.h"

namespace BIZHUB {

CBizMgr::CBizMgr() = default;
CBizMgr::~CBizMgr() = default;

IBizHub* CBizMgr::CreateVistrelFrame() {
    return new CVistrelFrame(m_viewContext ? m_viewContext->GetMainWindow() : nullptr);
}

IBizViewContext* CBizMgr::GetViewContext() {
    return m_viewContext.get();
}

IBizUtil* CBizMgr::GetBizUtil() {
    return m_util.get();
}

QString CBizMgr::GetName() const {
    return QString::fromLatin1(kBizMgrName);
}

bool CBizMgr::Init() {
    // The engine's view holds the window's GL; the title bar, overlays and boxes
    // draw with Qt Quick's software renderer, which needs no context of its own.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    m_viewContext = std::make_unique<CBizViewContext>();
    m_util = std::make_unique<CBizUtil>();
    return true;
}

bool CBizMgr::PostInit() {
    return m_viewContext->CreateMainWindow();
}

bool CBizMgr::UnInit() {
    // A window still open goes with the manager rather than outlive the plug-in.
    delete m_viewContext->GetMainWindow();
    m_viewContext.reset();
    m_util.reset();
    return true;
}

}  // namespace BIZHUB

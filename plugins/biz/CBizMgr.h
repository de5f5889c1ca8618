#pragma once

#include <memory>

#include "framework/kernel/IBizMgr.h"
#include "framework/kernel/IMgrObject.h"

namespace BIZHUB {

class CBizUtil;
class CBizViewContext;

// "BIZHOST_MGR": the main window's view context and the plug-in's utilities.
// The main window is made in PostInit, before any other business manager.
class CBizMgr : public IBizMgr, public QORA::IMgrObject {
public:
    CBizMgr();
    ~CBizMgr() override;

    IBizHub* CreateVistrelFrame() override;
    IBizViewContext* GetViewContext() override;
    IBizUtil* GetBizUtil() override;

    QString GetName() const override;
    bool Init() override;
    bool PostInit() override;
    bool UnInit() override;

private:
    std::unique_ptr<CBizViewContext> m_viewContext;
    std::unique_ptr<CBizUtil> m_util;
};

}  // namespace BIZHUB

#include "plugins/biz/BizLookup.h"

#include "plugins/biz/BizNames.h"

namespace BIZHUB {

IBizViewContext* FindViewContext() {
    IBizMgr* manager = FindMgr<IBizMgr>(kBizMgrName);
    return manager ? manager->GetViewContext() : nullptr;
}

QWidget* FindMainWindow() {
    IBizViewContext* context = FindViewContext();
    return context ? context->GetMainWindow() : nullptr;
}

}  // namespace BIZHUB

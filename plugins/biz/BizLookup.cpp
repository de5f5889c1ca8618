/*
 * Reaches shared objects through the framework's manager registry, by name and anew on each call,
 * so no pointer is cached here. A missing link in a chain comes back as null or an empty string.
 */
#include "plugins/biz/BizLookup.h"

#include "plugins/biz/BizNames.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/engine/api/IServerProjectModel.h"

namespace BIZHUB {

IBizViewContext* FindViewContext() {
    IBizMgr* manager = FindMgr<IBizMgr>(kBizMgrName);
    return manager ? manager->GetViewContext() : nullptr;
}

QWidget* FindMainWindow() {
    IBizViewContext* context = FindViewContext();
    return context ? context->GetMainWindow() : nullptr;
}

QString MainProjectGuid() {
    auto* proxy = FindMgr<IProjectProxyMgr>(kProjectProxyMgrName);
    const ProjectModel main = proxy ? proxy->GetMainProject() : ProjectModel();
    return main ? main->GetGuid() : QString();
}

}  // namespace BIZHUB

/*
 * Creates the four managers in Init and frees them in UnInit or the destructor, with each pointer
 * set anew or cleared as its old object goes.
 */
#include "plugins/sdk/CBimPlugin.h"

#include <utility>

#include "plugins/sdk/CLoginMgr.h"
#include "plugins/sdk/CMessageMgr.h"
#include "plugins/sdk/CProjectInfoMgr.h"
#include "plugins/sdk/CVxmMgr.h"

namespace HalvoPlugin {

namespace {

template <class Interface>
void replace(Interface*& slot, Interface* fresh) {
    // The slot already holds the new manager while the old one is destroyed.
    delete std::exchange(slot, fresh);
}

}  // namespace

CBimPlugin::~CBimPlugin() {
    delete m_pMessageMgr;
    delete m_pVxmMgr;
    delete m_pProjectInfoMgr;
    delete m_pLoginMgr;
}

bool CBimPlugin::Init() {
    // The interface is named explicitly because the two arguments would deduce different types.
    replace<HalvoSDK::ILoginMgr>(m_pLoginMgr, new CLoginMgr);
    replace<HalvoSDK::IProjectInfoMgr>(m_pProjectInfoMgr, new CProjectInfoMgr);
    replace<HalvoSDK::IVxmMgr>(m_pVxmMgr, new CVxmMgr);
    replace<HalvoSDK::IMessageMgr>(m_pMessageMgr, new CMessageMgr);
    return true;
}

bool CBimPlugin::UnInit() {
    delete std::exchange(m_pLoginMgr, nullptr);
    // The null check lets UnInit run without Init or twice.
    if (m_pProjectInfoMgr) m_pProjectInfoMgr->UnInit();
    delete std::exchange(m_pProjectInfoMgr, nullptr);
    delete std::exchange(m_pVxmMgr, nullptr);
    return true;
}

}  // namespace HalvoPlugin

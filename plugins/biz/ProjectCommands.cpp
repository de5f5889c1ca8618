/*
 * Turns command parameters into project operations. The open, clear and close commands read their
 * parameter as text and go through one helper that looks up the project proxy. Creating a
 * sub-project instead reads a JSON object, runs its checks first, and only then creates the
 * project and binds components to it.
 */
#include "plugins/biz/ProjectCommands.h"

#include <QDir>
#include <QJsonObject>
#include <QUuid>

#include "core/db/base/IZKDBProj.h"
#include "framework/kernel/ApplicationDir.h"
#include "plugins/biz/EngineLookup.h"
#include "plugins/biz/IProjectProxyMgr.h"

namespace BIZHUB {

namespace {

template <class F>
bool WithProxy(F&& f) {
    // The proxy is looked up anew on each call, and the && keeps f from running on a null pointer.
    IProjectProxyMgr* proxy = FindProjectProxy();
    return proxy && f(*proxy);
}

}  // namespace

bool COpenProjectCommand::Execute() {
    return WithProxy([&](IProjectProxyMgr& p) { return p.OpenProject(m_param.toString(), true); });
}

bool COpenSubProjByCompCommand::Execute() {
    return WithProxy([&](IProjectProxyMgr& p) { return p.OpenSubProjectByComp(m_param.toString()); });
}

bool CClearProjectCommand::Execute() {
    return WithProxy([&](IProjectProxyMgr& p) { return p.ClearProject(m_param.toString()); });
}

bool CClearSubProjectByCompCommand::Execute() {
    return WithProxy([&](IProjectProxyMgr& p) { return p.ClearSubProjectByComp(m_param.toString()); });
}

bool CCloseProjectCommand::Execute() {
    return WithProxy([&](IProjectProxyMgr& p) { return p.CloseProject(m_param.toString()); });
}

bool CCloseSubProjectByCompCommand::Execute() {
    return WithProxy([&](IProjectProxyMgr& p) { return p.CloseSubProjectByComp(m_param.toString()); });
}

bool CCreateSubProjectCommand::Execute() {
    // A parameter that is no JSON object gives an empty one, so both ids become empty text and the
    // checks below end the command.
    const QJsonObject request = m_param.toJsonObject();
    const QString compGuid = request.value("compID").toString();
    const QString projGuid = request.value("projID").toString();
    QORA::UNIGINE::IUnigineProjectMgr* projects = FindProjectMgr();
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    IProjectProxyMgr* proxy = FindProjectProxy();
    if (!projects || !comps || !proxy) return false;
    const ProjectModel main = proxy->GetMainProject();
    ZKSmartDB::IZKDBProj* mainProject = main ? main->GetProject() : nullptr;
    if (!mainProject) return false;
    QORA::UNIGINE::IComp* comp = comps->GetComp(compGuid);
    // A component that already has a sub-project is refused, so its binding is not overwritten.
    if (!comp || !comp->GetSubProjGuid().isEmpty()) return false;
    // The GUID names the project's folder: only a real GUID is taken.
    if (QUuid::fromString(projGuid).isNull()) return false;
    QORA::UNIGINE::SProjectCreateInfo info;
    info.name = comp->GetName().toStdWString();
    info.type = QString::fromLatin1(kSubProjectType).toStdWString();
    info.rootDir = (QDir(QORA::ApplicationDir()).absolutePath() + "/data/").toStdWString();
    info.location = mainProject->GetGeoCenter();
    comps->GetCompTransf(compGuid, info.transf);
    // Binding comes after creation, so a failed creation leaves the component unbound.
    if (!projects->CreateProject(info, projGuid)) return false;
    comp->SetSubProjGuid(projGuid, true);
    // The children are a comma-separated list: "a,b" binds a and b to the same project. Ids
    // without a component are skipped, and the command still succeeds.
    if (comp->IsSimplifyMode())
        for (const QString& child : comp->GetParam("PA_Children").split(','))
            if (QORA::UNIGINE::IComp* bound = comps->GetComp(child)) bound->SetSubProjGuid(projGuid, true);
    return true;
}

}  // namespace BIZHUB

/*
 * Enters and leaves the sub-project that belongs to a component, working through named commands
 * and the engine's component and project managers. Entering creates the sub-project first when the
 * component has none, and m_createdSubProject remembers which case it was. Leaving asks about
 * saving, and after a refusal that flag decides whether the sub-project is thrown away again.
 */
#include "plugins/editor/core/CEditProjectController.h"

#include <QJsonObject>
#include <QQmlContext>
#include <QUuid>

#include "plugins/biz/BizLookup.h"
#include "plugins/biz/EngineLookup.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/biz/IMessageBoxMgr.h"
#include "plugins/editor/core/CEditorContextMgr.h"
#include "plugins/editor/core/CIPC.h"
#include "plugins/editor/core/EditorLookup.h"
#include "plugins/engine/api/IComp.h"
#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"

namespace Terrix {

namespace {

using QORA::UNIGINE::IComp;
using QORA::UNIGINE::ICompMgr;

ICompMgr* Comps() {
    return BIZHUB::FindMgr<ICompMgr>(QORA::UNIGINE::kCompMgrName);
}

QString OpenProjectGuid() {
    BIZHUB::IProjectProxyMgr* proxy = BIZHUB::FindProjectProxy();
    const BIZHUB::ProjectModel project = proxy ? proxy->GetCurProject() : BIZHUB::ProjectModel();
    return project ? project->GetGuid() : QString();
}

// Closes the sub-project of the component for good and forgets it there.
void DiscardSubProject(const QString& compGuid) {
    ICompMgr* comps = Comps();
    IComp* comp = comps ? comps->GetComp(compGuid) : nullptr;
    if (!comp) return;
    // The project is closed before the component's reference is cleared, because the guid to close
    // is read from that reference.
    if (auto* projects = BIZHUB::FindMgr<QORA::UNIGINE::IUnigineProjectMgr>(QORA::UNIGINE::kProjectMgrName))
        projects->CloseProject(comp->GetSubProjGuid(), true);
    comp->SetSubProjGuid(QString(), true);
}

}  // namespace

void CEditProjectController::InitContext(QQmlContext* context) {
    context->setContextProperty(QStringLiteral("projectController"), this);
}

void CEditProjectController::enterSubProject(const QString& strGuid) {
    ICompMgr* comps = Comps();
    IComp* comp = comps ? comps->GetComp(strGuid) : nullptr;
    if (!comp) return;
    if (comp->GetSubProjGuid().isEmpty()) {
        const QString projId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        const QJsonObject request{{"projID", projId}, {"compID", strGuid}};
        // A failed creation ends the entry here: nothing is opened, and m_createdSubProject keeps
        // its value from the entry before.
        if (!ExecCommand("CREATESUBPROJECT", QVariant::fromValue(request))) return;
        SendHomeMessage(QStringLiteral("ReOpenProj"), OpenProjectGuid());
        m_createdSubProject = true;
    } else {
        // Resetting the flag protects a sub-project that existed before: refusing to save it on
        // leaving closes it but does not discard it.
        m_createdSubProject = false;
    }
    if (!ExecCommand("OPENSUBPROJECTBYCOMP", strGuid)) Notice(QStringLiteral("工程不存在"));
}

void CEditProjectController::leaveSubProject() {
    BIZHUB::IProjectProxyMgr* proxy = BIZHUB::FindProjectProxy();
    const BIZHUB::ProjectModel project = proxy ? proxy->GetCurProject() : BIZHUB::ProjectModel();
    BIZHUB::IMessageBoxMgr* boxes = MessageBoxes();
    if (!project || project->GetGuid().isEmpty() || !boxes) return;
    const QString owner = project->GetValue(L"Pa_SubProjCompID");
    const int answer = boxes->QuestionWithCancel(QStringLiteral("保存"), QStringLiteral("是否保存工程?"),
                                                 QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("取消"));
    // Answer 0 leaves the sub-project open and 1 saves before closing. Whatever else comes back
    // closes without saving, and then a sub-project created by this entry is also removed from its
    // component.
    if (answer == 0) return;
    if (answer == 1) {
        if (CEditorContextMgr* context = FindEditorContext()) context->saveProject();
        ExecCommand("CloseSubProjectByComp", owner);
        return;
    }
    ExecCommand("CloseSubProjectByComp", owner);
    if (m_createdSubProject) DiscardSubProject(owner);
}

}  // namespace Terrix

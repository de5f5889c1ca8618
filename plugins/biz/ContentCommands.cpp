/*
 * Commands that change what the scene holds: they colour components, import engine scenes, FBX and
 * native model files, move the selection and hand a component's transform to its sub-project.
 * Managers are looked up on every run, and a missing one that a command tests for ends it with
 * false before a dialog opens or anything changes. The three imports share one path: the user
 * picks a source, the import runs inside WithProgress, and ReportedImport turns its result and the
 * manager's LastError into the answer. Camera moves after an import go through ExecCommand, so
 * they depend on the command names.
 */
#include "plugins/biz/ContentCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>
#include <QtDebug>

#include "core/db/base/IZKDBProj.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "framework/kernel/ApplicationDir.h"
#include "framework/kernel/IBizMgr.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/BizNames.h"
#include "plugins/biz/BizSceneLinks.h"
#include "plugins/biz/EngineLookup.h"
#include "plugins/biz/IBizUtil.h"
#include "plugins/biz/IMessageBoxMgr.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/engine/widget/IUnigineWidget.h"

namespace BIZHUB {

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

struct SColourRequest {
    QString project;
    QStringList guids;
    QColor colour;
};

// Missing keys read as empty, never as an error.
// {"projId":"p1","listId":["a","b"],"color":"#ff0000"} gives project p1, two GUIDs and red;
// without "color" the QColor is invalid, which is passed on as it is.
SColourRequest ReadColourRequest(const QVariant& param) {
    const QJsonObject request = param.toJsonObject();
    QStringList guids;
    for (const QJsonValue& guid : request.value("listId").toArray()) guids.append(guid.toString());
    return {request.value("projId").toString(), guids, QColor(request.value("color").toString())};
}

IBizUtil* FindBizUtil() {
    IBizMgr* biz = FindMgr<IBizMgr>(kBizMgrName);
    return biz ? biz->GetBizUtil() : nullptr;
}

// Shows the progress box while the work runs.
template <class F>
auto WithProgress(IMessageBoxMgr& boxes, F&& work) {
    boxes.ShowProgress();
    // The result is held so that the progress box is closed before the caller opens a tip about a
    // failure.
    const auto result = work();
    boxes.Close();
    return result;
}

// An import that failed says so, with its reason, in a box and in the log; the result passes through.
bool ReportedImport(IMessageBoxMgr& boxes, bool imported, const QString& source, const QString& reason) {
    if (imported) return true;
    const QString why = reason.isEmpty() ? QStringLiteral("文件无法读取") : reason;
    qWarning().noquote() << "import of " + source + " failed: " + why;
    // The text carries markup, so the reason is escaped lest a "<" in it be read as a tag. Both
    // places are filled by one arg call: with two chained calls a file name containing "%2" would
    // swallow the reason.
    boxes.ShowTip(QStringLiteral("导入失败"), QStringLiteral("“%1”导入失败：<br/>%2").arg(QFileInfo(source).fileName(), why.toHtmlEscaped()));
    return false;
}

// The scene point at the middle of the render widget.
bool ViewCentre(CZKIMPosition& point) {
    QORA::UNIGINE::IUnigineContextMgr* contexts = FindContextMgr();
    QORA::UNIGINE::IUnigineWidget* widget = contexts ? contexts->GetUnigineWidget() : nullptr;
    ZKSmartUnigine::IZKUNEngineMgr* engine = FindDbEngineMgr();
    if (!widget || !engine) return false;
    const QWidget* view = widget->GetWidget();
    // Widget coordinates: a view of 1920 by 1080 is picked at 960, 540.
    engine->PickPoint(view->width() / 2, view->height() / 2, point);
    return true;
}

}  // namespace

bool CCoverCompColor::Execute() {
    const SColourRequest request = ReadColourRequest(m_param);
    IProjectProxyMgr* proxy = FindProjectProxy();
    return proxy && proxy->CoverCompColor(request.project, request.colour, request.guids);
}

bool CCoverBimCompColor::Execute() {
    const SColourRequest request = ReadColourRequest(m_param);
    IProjectProxyMgr* proxy = FindProjectProxy();
    return proxy && proxy->CoverBimCompColor(request.project, request.colour, request.guids);
}

bool COpenResCommand::Execute() {
    IProjectProxyMgr* proxy = FindProjectProxy();
    const ProjectModel current = proxy ? proxy->GetCurProject() : ProjectModel();
    QORA::UNIGINE::IUnigineProjectMgr* projects = FindProjectMgr();
    IMessageBoxMgr* boxes = FindMgr<IMessageBoxMgr>(kMessageBoxMgrName);
    IBizUtil* util = FindBizUtil();
    if (!current || !projects || !boxes || !util) return false;
    const QString folder = util->GetExistingDirectory(QStringLiteral("选择资源目录"), QString());
    // A cancelled dialog leaves the folder empty; the command then answers false without a failure
    // box.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
    const bool imported = WithProgress(*boxes, [&] {
        const QString guid = current->GetGuid();
        const bool imported = projects->ImportEngineScene(guid, folder);
        // Flying is part of the work, so the progress box stays up until the camera command has
        // returned. Its answer doesn't affect the result of the import.
        if (imported) ExecCommand("FLYTOPROJ", guid);
        return imported;
    });
    return ReportedImport(*boxes, imported, folder, projects->LastError());
}

bool CImportFbxCommand::Execute() {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    IProjectProxyMgr* proxy = FindProjectProxy();
    const ProjectModel current = proxy ? proxy->GetCurProject() : ProjectModel();
    IMessageBoxMgr* boxes = FindMgr<IMessageBoxMgr>(kMessageBoxMgrName);
    IBizUtil* util = FindBizUtil();
    if (!comps || !current || !FindContextMgr() || !boxes || !util) return false;
    const QString file = util->GetOpenFileName(QStringLiteral("选择FBX文件"), QString(), "FBX (*.fbx)");
    if (file.isEmpty()) return false;
    const bool imported = WithProgress(*boxes, [&] {
        CZKIMPosition centre;
        // The result is not needed: without a widget or engine the centre keeps its default value
        // and the import still goes ahead.
        ViewCentre(centre);
        // The picked centre becomes a pure translation, so the component gets no rotation or scale
        // from here.
        QORA::UNIGINE::IComp* comp = comps->ImportModelComp(
            current->GetGuid(), file, QORA::ApplicationDir() + "/fbx/",
            ZKIM::GeometryPrimitiveResource::translate_transf(centre.AsVector()), true);
        if (comp) ExecCommand("FLYTOCOMP", comp->GetGuid());
        return comp != nullptr;
    });
    return ReportedImport(*boxes, imported, file, comps->LastError());
}

// Maps the text to the number SetManipulatorKind takes. The comparison is case-sensitive, so
// "Move" passes 9999 like any other unlisted text; only an empty text is refused here.
bool CSetManTypeCommand::Execute() {
    const QString kind = m_param.toString();
    if (kind.isEmpty()) return false;
    if (kind == "move") return SetManipulatorKind(0);
    if (kind == "rotate") return SetManipulatorKind(1);
    if (kind == "scale") return SetManipulatorKind(2);
    return SetManipulatorKind(9999);
}

// Gathers the movable part of the selection and one box around it, then shifts everything by the
// same vector, so the components keep their places relative to each other.
bool CRePositionCommand::Execute() {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    ZKSmartUnigine::IZKUNEngineMgr* engine = FindDbEngineMgr();
    if (!comps || !engine) return false;
    QStringList moved;
    std::set<std::wstring> movedSet;
    CZKIMBoundingBox box;
    for (const std::wstring& guid : SelectedCompsAndGroups()) {
        QORA::UNIGINE::IComp* comp = comps->GetComp(QString::fromStdWString(guid));
        // Model projects and tile kinds stay where they are, and their boxes must not shift the
        // common middle either.
        if (!comp || comp->IsModelProject() || comp->IsTileKind()) continue;
        moved.append(comp->GetGuid());
        movedSet.insert(guid);
        CZKIMBoundingBox own;
        // A component without a box still moves with the others; it just has no say in where the
        // middle lies.
        if (comp->GetBorderBox(own)) box.AddBox(own);
    }
    // Without a box there is no middle to bring ahead of the camera.
    if (moved.isEmpty() || box.IsEmpty()) return true;
    CZKIMVector direction, up;
    engine->GetCameraDirection(direction, up);
    const CZKIMPosition eye = engine->GetCameraPosition();
    // The first part brings the middle to the eye, the second pushes it one diagonal along the
    // view. With a box from (0,0,0) to (3,4,0), the eye at (10,0,0) and direction (1,0,0), delta
    // is (8.5,-2,0) + (5,0,0) = (13.5,-2,0), and the middle lands at (15,0,0).
    const CZKIMVector delta = (eye - box.MiddlePt()) + direction * box.HighPt().DistToPt(box.LowPt());
    comps->TransformComps(moved, ZKIM::GeometryPrimitiveResource::translate_transf(delta), true, true);
    // Comes after the move and names only the components moved, not the whole selection.
    UpdateManipulators(movedSet);
    return true;
}

bool CSetProjTransfCommand::Execute() {
    const QString guid = m_param.toString();
    QORA::UNIGINE::IUnigineProjectMgr* projects = FindProjectMgr();
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    if (!FindProjectProxy() || !projects || !comps || guid.isEmpty()) return false;
    QORA::UNIGINE::IComp* comp = comps->GetComp(guid);
    if (!comp) return false;
    CZKIMTransf transf;
    comps->GetCompTransf(guid, transf);
    ProjectModel sub;
    projects->GetProjectRecord(sub, comp->GetSubProjGuid(), false);
    // When no record or no project is found for the sub-project, nothing is set and the command
    // still answers true.
    if (ZKSmartDB::IZKDBProj* project = sub ? sub->GetProject() : nullptr) project->SetTransf(transf);
    return true;
}

bool CImpZKGCommand::Execute() {
    IProjectProxyMgr* proxy = FindProjectProxy();
    const ProjectModel current = proxy ? proxy->GetCurProject() : ProjectModel();
    QORA::UNIGINE::IUnigineProjectMgr* projects = FindProjectMgr();
    IMessageBoxMgr* boxes = FindMgr<IMessageBoxMgr>(kMessageBoxMgrName);
    IBizUtil* util = FindBizUtil();
    if (!current || !projects || !boxes || !util) return false;
    const QString file = util->GetOpenFileName(QStringLiteral("选择ZKG文件"), QString(), "files (*.zkg)");
    if (file.isEmpty() || !QFile::exists(file)) return false;
    // No camera command follows here, unlike the other two imports.
    const bool imported = WithProgress(*boxes, [&] { return projects->ImportZkgModel(current->GetGuid(), file); });
    return ReportedImport(*boxes, imported, file, projects->LastError());
}

bool CNoOpCommand::Execute() {
    return true;
}

}  // namespace BIZHUB

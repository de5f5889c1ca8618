/*
 * Places copies of a loaded model by mouse. Start checks the model, switches scene selection off
 * and creates a pending preview component; HandleEvent moves the preview and creates a component
 * on a left press; End removes the preview and switches selection on again. The preview is kept as
 * a GUID and looked up at each use, since the component may have gone in between.
 */
#include "plugins/biz/CCreate3DModelJob.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "core/db/base/IZKDBDrawMgr.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/model/CZKDBModCluster.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/BizNames.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/biz/SceneLookup.h"
#include "plugins/engine/api/ICompMgr.h"

namespace BIZHUB {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;

namespace {

ZKSmartDB::CZKDBMod* FindModel(const QString& guid) {
    ZKSmartDB::IZKDBProjMgr* projMgr = FindDbProjMgr();
    ZKSmartFormat::SZKFTGuid record;
    record.SetText(guid.toStdWString());
    return projMgr ? projMgr->GetMod(record) : nullptr;
}

void SetModelSelectable(const QString& guid, bool selectable) {
    // A model that is not a cluster, or is not found, fails the cast and is left as it is.
    if (auto* cluster = dynamic_cast<ZKSmartDB::CZKDBModCluster*>(FindModel(guid))) cluster->SetSelectable(selectable);
}

// The placement under the render-widget pixel: the scene hit, or the point
// 50 units along the view ray.
CZKIMTransf PlacementAt(const QPoint& pixel) {
    ZKSmartDB::IZKDBProjMgr* projMgr = FindDbProjMgr();
    ZKSmartDB::IZKDBDrawMgr* drawMgr = projMgr ? projMgr->GetDrawMgr() : nullptr;
    ZKSmartUnigine::IZKUNContext* context = drawMgr ? drawMgr->GetContext() : nullptr;
    ZKSmartUnigine::IZKUNEngineMgr* engineMgr = context ? context->GetEngineMgr() : nullptr;
    // If a link in the chain above is missing, no pick happens and the result is a translation by
    // the position as constructed.
    CZKIMPosition position;
    if (engineMgr) engineMgr->PickPoint(pixel.x(), pixel.y(), position);
    return ZKIM::GeometryPrimitiveResource::translate_transf(position.AsVector());
}

QString CurrentProjectGuid() {
    auto* proxy = FindMgr<IProjectProxyMgr>(kProjectProxyMgrName);
    const QSharedPointer<QORA::UNIGINE::IServerProjectModel> current = proxy ? proxy->GetCurProject() : nullptr;
    return current ? current->GetGuid() : QString();
}

void EnableSelection(bool enable) {
    if (const std::shared_ptr<ISceneSelector> selector = FindSceneSelector()) selector->SetEnable(enable);
}

}  // namespace

CCreate3DModelJob::CCreate3DModelJob() {
    m_widget = FindRenderWidget();
}

CCreate3DModelJob::~CCreate3DModelJob() {
    // Covers a preview that End did not remove, for instance because its model was no longer
    // found.
    if (m_previewGuid.isEmpty()) return;
    if (QORA::UNIGINE::ICompMgr* compMgr = FindCompMgr()) compMgr->DeletePendingComps({m_previewGuid});
}

void CCreate3DModelJob::Start(const QVariant& param) {
    m_bFinished = false;
    m_modelGuid = param.toString();
    // An unknown model finishes the job before selection or the model's own flag has been touched.
    if (!FindModel(m_modelGuid)) {
        m_bFinished = true;
        return;
    }
    EnableSelection(false);
    // End reverses this and the line above, so both switches have to stay paired with it.
    SetModelSelectable(m_modelGuid, false);
    // The preview starts under the cursor without waiting for a mouse move. QCursor gives a screen
    // position, while PlacementAt expects a pixel of the widget.
    const CZKIMTransf start = m_widget ? PlacementAt(m_widget->mapFromGlobal(QCursor::pos())) : CZKIMTransf();
    const QString project = CurrentProjectGuid();
    QORA::UNIGINE::ICompMgr* compMgr = FindCompMgr();
    if (QORA::UNIGINE::IComp* preview =
            compMgr && !project.isEmpty() ? compMgr->CreatePendingFbxComp(project, m_modelGuid, start) : nullptr)
        m_previewGuid = preview->GetGuid();
}

void CCreate3DModelJob::HandleEvent(QObject* watched, QEvent* event) {
    // Tested before the widget filter below, which would drop an Escape sent to another object.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        m_bFinished = true;
    if (!m_widget || watched != m_widget) return;
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Read anew at each press, so the model goes into the project that is current then, even
        // if the preview was created in another.
        const QString project = CurrentProjectGuid();
        QORA::UNIGINE::ICompMgr* compMgr = FindCompMgr();
        if ((mouse->buttons() & Qt::LeftButton) && compMgr && !project.isEmpty())
            compMgr->CreateFbxComp(project, m_modelGuid, PlacementAt(mouse->pos()), true);
    } else if (event->type() == QEvent::MouseMove) {
        if (QORA::UNIGINE::IComp* preview = Preview())
            preview->SetTransf(PlacementAt(static_cast<QMouseEvent*>(event)->pos()), false);
    }
}

QORA::UNIGINE::IComp* CCreate3DModelJob::Preview() const {
    QORA::UNIGINE::ICompMgr* compMgr = m_previewGuid.isEmpty() ? nullptr : FindCompMgr();
    return compMgr ? compMgr->GetComp(m_previewGuid) : nullptr;
}

void CCreate3DModelJob::End() {
    ZKSmartDB::IZKDBProjMgr* projMgr = FindDbProjMgr();
    if (ZKSmartDB::CZKDBMod* model = projMgr ? FindModel(m_modelGuid) : nullptr) {
        if (!m_previewGuid.isEmpty()) {
            ZKSmartFormat::SZKFTGuid preview;
            preview.SetText(m_previewGuid.toStdWString());
            model->RemoveComp(preview);
            projMgr->RemoveComp(preview);
        }
        SetModelSelectable(m_modelGuid, true);
        m_modelGuid.clear();
    }
    // Outside the block above, because selection would otherwise stay off when the model has gone.
    EnableSelection(true);
}

}  // namespace BIZHUB

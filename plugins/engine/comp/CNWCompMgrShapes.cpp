// Creation of folders and primitive shapes.
#include <QDebug>

#include <memory>
#include <vector>

#include "core/db/base/IZKDBDrawMgr.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/model/CZKDBModPrimitives.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "platform/geomodel/CZKIMPlane.h"
#include "platform/geomodel/CZKIMPolyline.h"
#include "plugins/engine/comp/CNWComp.h"
#include "plugins/engine/comp/CNWCompMgr.h"
#include "plugins/engine/comp/CompGuids.h"
#include "plugins/engine/comp/CompKinds.h"
#include "plugins/engine/comp/CompProjects.h"

namespace QORA {
namespace UNIGINE {

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMPlane;
using ZKIM::GeometryPrimitiveResource::CZKIMPolyline;
using ZKSmartZkg::SZKLGZkgClr;

const SZKLGZkgClr kShapeColor(231, 241, 235, 45);
const SZKLGZkgClr kPlaneColor(255, 255, 255, 100);
const SZKLGZkgClr kSphereColor(255, 0, 0, 255);
// Largest gap, measured on x and y separately, at which the two ends of a polyline still count as
// the same point.
constexpr double kClosingGap = 0.1;

// The caller owns the primitive until it is released to a project, so an early return before that
// destroys it.
std::unique_ptr<ZKSmartDB::CZKDBModPrimitives> Primitive(const SZKLGZkgClr& color, bool twoSided)
{
    auto primitive = std::make_unique<ZKSmartDB::CZKDBModPrimitives>();
    if (twoSided) primitive->SetTwoSidedFace(true);
    primitive->SetColor(color);
    return primitive;
}

// The component of a primitive in its project: component from the scene
// object, linked, the scene object handed to the project, engine objects
// queued. Null (the primitive discarded) when the database gives no component.
ZKSmartDB::IZKDBComp* AddPrimitiveComp(ZKSmartDB::IZKDBProjMgr* dbMgr, ZKSmartDB::IZKDBProj* project,
                                       std::unique_ptr<ZKSmartDB::CZKDBModPrimitives> primitive)
{
    ZKSmartDB::IZKDBComp* dbComp = dbMgr->CreateCompByMod(primitive.get(), project);
    if (!dbComp) return nullptr;
    // Must come before release(), which empties the unique_ptr; from the next line on the project
    // holds the scene object.
    primitive->AddComp(dbComp);
    dbMgr->AddMod(project, primitive.release());
    dbComp->RebuildAss();
    return dbComp;
}

}  // namespace

// A folder has no scene object, so its database component is made directly from a newly generated
// guid instead of from a primitive.
IComp* CNWCompMgr::CreateFolderComp(const QString& projGuid, bool notify)
{
    Lock lock(m_registryMutex);
    const CompProjects::ProjectContext context = CompProjects::ContextOf(projGuid);
    if (!context.dbProject || !context.dbMgr) return Refuse(NotLoaded(projGuid));
    ZKSmartDB::IZKDBComp* dbComp = context.dbMgr->CreateCompByGuid(GuidOf(NewCompGuid()), context.dbProject);
    if (!dbComp) return RefuseByDb(context.dbMgr);
    CNWComp* comp = Register(projGuid, dbComp);
    // Set before NotifyAdded, so whoever is notified already finds a folder.
    comp->SetInnerType(CompKinds::kFolder);
    NotifyAdded(projGuid, comp, notify);
    return comp;
}

// Order matters: the primitive gets its shape before a component is made from it, and the
// component gets its transform before it is registered and announced.
IComp* CNWCompMgr::CreateBoxComp(const QString& projGuid, const CZKIMVector& size, const CZKIMTransf& transf,
                                 bool notify)
{
    Lock lock(m_registryMutex);
    const CompProjects::ProjectContext context = CompProjects::ContextOf(projGuid);
    if (!context.dbProject || !context.dbMgr) return Refuse(NotLoaded(projGuid));
    auto primitive = Primitive(kShapeColor, true);
    primitive->SetBoxModel(size);
    ZKSmartDB::IZKDBComp* dbComp = AddPrimitiveComp(context.dbMgr, context.dbProject, std::move(primitive));
    if (!dbComp) return RefuseByDb(context.dbMgr);
    dbComp->SetTransf(transf);
    CNWComp* comp = Register(projGuid, dbComp);
    NotifyAdded(projGuid, comp, notify);
    return comp;
}

// Does the steps of AddPrimitiveComp itself, because the transform goes on the primitive between
// creating the component and adding the primitive to the project. It takes no notify flag and does
// not call NotifyAdded.
IComp* CNWCompMgr::CreateSphereComp(const QString& projGuid, const CZKIMTransf& transf)
{
    Lock lock(m_registryMutex);
    const CompProjects::ProjectContext context = CompProjects::ContextOf(projGuid);
    if (!context.dbProject || !context.dbMgr) return Refuse(NotLoaded(projGuid));
    auto primitive = Primitive(kSphereColor, false);
    primitive->SetSphereModel(0.08f, 16, 32);
    ZKSmartDB::IZKDBComp* dbComp = context.dbMgr->CreateCompByMod(primitive.get(), context.dbProject);
    if (!dbComp) return RefuseByDb(context.dbMgr);
    // The scene object carries the placement; the component keeps its own transform.
    primitive->SetTransf(transf);
    // The plain pointer is kept because the primitive is still needed for AddComp after release()
    // has given up ownership.
    ZKSmartDB::CZKDBModPrimitives* added = primitive.release();
    context.dbMgr->AddMod(context.dbProject, added);
    added->AddComp(dbComp);
    dbComp->RebuildAss();
    return Register(projGuid, dbComp);
}

// Builds a flat, closed polygon: each point keeps its x and y but takes the z of the first point,
// so height differences in the input are lost.
IComp* CNWCompMgr::CreatePolylineComp(const QString& projGuid, const QList<CZKIMPosition>& points, bool notify)
{
    Lock lock(m_registryMutex);
    const CompProjects::ProjectContext context = CompProjects::ContextOf(projGuid);
    if (!context.dbProject || !context.dbMgr) return Refuse(NotLoaded(projGuid));
    // Has to precede the calls to first() and last(), which are not allowed on an empty list.
    if (points.isEmpty()) return Refuse(QStringLiteral("a polyline needs points"));
    const double height = points.first().GetZ();
    CZKIMPolyline outline;
    for (const CZKIMPosition& point : points) outline.AddPoint(CZKIMPosition(point.GetX(), point.GetY(), height), 0.0);
    const CZKIMPosition& first = points.first();
    const CZKIMPosition& last = points.last();
    // Closes the outline only if the ends lie apart. With a first point (0, 0), a last point
    // (0.05, 0.08) is within 0.1 on both axes and nothing is added; a last point (5, 0) gets a
    // copy of the first point behind it. A single point is its own end and stays alone.
    if (std::abs(first.GetX() - last.GetX()) > kClosingGap || std::abs(first.GetY() - last.GetY()) > kClosingGap)
        outline.AddPoint(CZKIMPosition(first.GetX(), first.GetY(), height), 0.0);
    auto primitive = Primitive(kShapeColor, true);
    primitive->SetPolygon(outline);
    ZKSmartDB::IZKDBComp* dbComp = AddPrimitiveComp(context.dbMgr, context.dbProject, std::move(primitive));
    if (!dbComp) return RefuseByDb(context.dbMgr);
    CNWComp* comp = Register(projGuid, dbComp);
    NotifyAdded(projGuid, comp, notify);
    return comp;
}

// Lays a plane on the surface under a screen point. The picked component only supplies the size;
// position and orientation come from the engine's pick at that point, and no check is made that
// the triangle belongs to that component.
IComp* CNWCompMgr::CreatePlaneCompBySelectedPoint(const QString& projGuid, const QString& pickedCompGuid,
                                                  const QPoint& screenPoint, bool notify)
{
    Lock lock(m_registryMutex);
    const CompProjects::ProjectContext context = CompProjects::ContextOf(projGuid);
    if (!context.dbProject || !context.dbMgr) return Refuse(NotLoaded(projGuid));
    IComp* picked = m_registry.SharedComp(pickedCompGuid).get();
    if (!picked) return Refuse(NoComp(pickedCompGuid));
    CZKIMBoundingBox box;
    picked->GetBorderBox(box);
    // The size is the diagonal of the picked component's box: a box of 3 by 4 by 12 gives 13. An
    // empty box gives 0.
    const double size = box.IsEmpty() ? 0.0 : (box.HighPt() - box.LowPt()).len();

    ZKSmartDB::IZKDBDrawMgr* draw = context.dbMgr->GetDrawMgr();
    // Each link may be null. A missing one leaves triangle empty, so the size check below refuses
    // the call, and that is also why engine can be used unchecked after it.
    ZKSmartUnigine::IZKUNContext* engineContext = draw ? draw->GetContext() : nullptr;
    ZKSmartUnigine::IZKUNEngineMgr* engine = engineContext ? engineContext->GetEngineMgr() : nullptr;
    std::vector<CZKIMPosition> triangle;
    if (engine) engine->PickTriangle(screenPoint.x(), screenPoint.y(), triangle);
    if (triangle.size() < 3) {
        qDebug() << "CreatePlaneCompBySelectedPoint compGuid: " << pickedCompGuid << " is UnSelectEnable";
        return Refuse(QStringLiteral("no triangle under the point"));
    }
    CZKIMPosition centre;
    engine->PickPoint(screenPoint.x(), screenPoint.y(), centre);
    // Normal from the two edges that leave triangle[0]. Corners (0,0,0), (1,0,0), (0,1,0) give
    // edges along x and y and a normal along z. Swapping two corners reverses it, so the side it
    // points to depends on the order the engine returns.
    const CZKIMVector normal = ((triangle[1] - triangle[0]) * (triangle[2] - triangle[0])).normalise();
    const CZKIMPlane plane(triangle[0], normal);

    auto primitive = Primitive(kPlaneColor, true);
    primitive->SetPolygon(centre, plane.GetNormal(), float(size));
    ZKSmartDB::IZKDBComp* dbComp = AddPrimitiveComp(context.dbMgr, context.dbProject, std::move(primitive));
    if (!dbComp) return RefuseByDb(context.dbMgr);
    CNWComp* comp = Register(projGuid, dbComp);
    NotifyAdded(projGuid, comp, notify);
    return comp;
}

}  // namespace UNIGINE
}  // namespace QORA

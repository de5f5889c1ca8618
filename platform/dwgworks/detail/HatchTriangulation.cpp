/*
 * Cuts closed loops into triangles with the GLU tessellator. triangulateLoops feeds it the loop
 * points; its callbacks write triangles and extra points straight into the result through a
 * TessRun passed as the polygon's data. Triangles name points by index, so every point given to
 * the tessellator is also stored in the result under the index it carries.
 */
#include "platform/dwgworks/detail/HatchTriangulation.h"

#include <GL/glu.h>

#include <deque>
#include <memory>

namespace DwgWorks::detail {
namespace {

// Its address is the vertex data given to GLU, which hands it back to takeVertex; `index` is the
// point's place in Triangulation::points.
struct TessVertex
{
    GLdouble xyz[3];
    std::uint32_t index;
};

struct TessRun
{
    std::deque<TessVertex> vertices;  // stable addresses for the tessellator
    Triangulation* out = nullptr;
    // Indices of the triangle being collected, emptied after each third one.
    std::vector<std::uint32_t> corners;
    bool failed = false;
};

void GLAPIENTRY takeVertex(void* vertex, void* run)
{
    auto* state = static_cast<TessRun*>(run);
    state->corners.push_back(static_cast<TessVertex*>(vertex)->index);
    if (state->corners.size() < 3) return;
    state->out->triangles.push_back({state->corners[0], state->corners[1], state->corners[2]});
    state->corners.clear();
}

// Called where contours cross or points merge; without it GLU reports an error for such loops. The
// new point follows those already stored: after two loops of four points the first crossing gets
// index 8. Through `made` GLU learns which vertex to pass to takeVertex for it.
void GLAPIENTRY addCrossing(GLdouble xyz[3], void*[4], GLfloat[4], void** made, void* run)
{
    auto* state = static_cast<TessRun*>(run);
    const auto index = static_cast<std::uint32_t>(state->out->points.size());
    state->out->points.push_back({xyz[0], xyz[1], xyz[2]});
    state->vertices.push_back({{xyz[0], xyz[1], xyz[2]}, index});
    *made = &state->vertices.back();
}

// GLU cannot be left by an exception or a return value, so the error is noted and tested at the
// end.
void GLAPIENTRY noteError(GLenum, void* run)
{
    static_cast<TessRun*>(run)->failed = true;
}

// With an edge-flag callback the tessellator gives separate triangles only.
void GLAPIENTRY ignoreEdgeFlag(GLboolean, void*) {}

struct TessFree
{
    void operator()(GLUtesselator* tess) const { gluDeleteTess(tess); }
};

}  // namespace

bool triangulateLoops(const std::vector<std::vector<Point3>>& loops, Triangulation& out)
{
    // Starts from nothing, because the indices below are counted from the size of out.points.
    out = {};
    std::unique_ptr<GLUtesselator, TessFree> tess(gluNewTess());
    if (!tess) return false;
    TessRun run;
    run.out = &out;
    gluTessCallback(tess.get(), GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(takeVertex));
    gluTessCallback(tess.get(), GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(addCrossing));
    gluTessCallback(tess.get(), GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(noteError));
    gluTessCallback(tess.get(), GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(ignoreEdgeFlag));
    gluTessProperty(tess.get(), GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    // Fixes the projection to the xy plane, so GLU need not work out a normal from the points.
    gluTessNormal(tess.get(), 0, 0, 1);

    gluTessBeginPolygon(tess.get(), &run);
    for (const std::vector<Point3>& loop : loops) {
        gluTessBeginContour(tess.get());
        for (const Point3& point : loop) {
            const auto index = static_cast<std::uint32_t>(out.points.size());
            out.points.push_back(point);
            run.vertices.push_back({{point.x, point.y, point.z}, index});
            gluTessVertex(tess.get(), run.vertices.back().xyz, &run.vertices.back());
        }
        gluTessEndContour(tess.get());
    }
    gluTessEndPolygon(tess.get());
    // Left-over corners mean an incomplete triangle and count as failure. On false `out` may hold
    // points and some triangles.
    return !run.failed && run.corners.empty();
}

}  // namespace DwgWorks::detail

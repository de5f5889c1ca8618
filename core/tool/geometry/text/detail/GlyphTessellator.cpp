/*
 * Turns glyph contours into an indexed triangle list with the GLU tessellator. TessellateContours
 * feeds the points in, and GLU calls back with output vertices, edge crossings and errors, which
 * reach one TessState through the polygon data pointer. Triangles gather in a local set that is
 * appended to the caller's set only after success, so a failure leaves the caller's set as it was.
 */
#include "core/tool/geometry/text/detail/GlyphTessellator.h"

#include <GL/glu.h>

#include <deque>
#include <memory>

namespace ZKSmartTool {
namespace detail {
namespace {

struct Vertex
{
    GLdouble coords[3] = {0.0, 0.0, 0.0};
    // Stays -1 until the vertex is first emitted, then holds its index in positions.
    int outputIndex = -1;
};

struct TessState
{
    std::deque<Vertex> vertices;  // a deque keeps the addresses the tessellator holds
    ZKSmartZkg::SZKLGZkgGeoTrangle* set = nullptr;
    // Set by onError during the GLU calls and read once the polygon has ended.
    bool failed = false;
};

void GLAPIENTRY onVertex(void* vertexData, void* stateData)
{
    auto* vertex = static_cast<Vertex*>(vertexData);
    auto* state = static_cast<TessState*>(stateData);
    // A vertex shared by several triangles is stored once: a square cut in two gives 4 positions
    // and 6 indices.
    if (vertex->outputIndex < 0)
    {
        vertex->outputIndex = static_cast<int>(state->set->positions.size());
        state->set->positions.emplace_back(vertex->coords[0], vertex->coords[1], 0.0);
    }
    state->set->indices.push_back(vertex->outputIndex);
}

void GLAPIENTRY onCombine(GLdouble coords[3], void* /*neighbours*/[4], GLfloat /*weights*/[4], void** outData,
                          void* stateData)
{
    auto* state = static_cast<TessState*>(stateData);
    // GLU hands this vertex back to onVertex later, so it must live in the state and not on the
    // stack.
    Vertex& vertex = state->vertices.emplace_back();
    vertex.coords[0] = coords[0];
    vertex.coords[1] = coords[1];
    *outData = &vertex;
}

void GLAPIENTRY onError(GLenum /*error*/, void* stateData)
{
    static_cast<TessState*>(stateData)->failed = true;
}

// Registering an edge-flag callback makes the tessellator emit separate triangles only.
void GLAPIENTRY onEdgeFlag(GLboolean /*flag*/, void* /*stateData*/) {}

struct TessDeleter
{
    void operator()(GLUtesselator* tess) const { gluDeleteTess(tess); }
};

}  // namespace

bool TessellateContours(const std::vector<Contour>& contours, ZKSmartZkg::SZKLGZkgGeoTrangle& set)
{
    std::unique_ptr<GLUtesselator, TessDeleter> tess(gluNewTess());
    if (!tess)
        return false;
    TessState state;
    ZKSmartZkg::SZKLGZkgGeoTrangle result;
    state.set = &result;
    gluTessCallback(tess.get(), GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(onVertex));
    gluTessCallback(tess.get(), GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(onCombine));
    gluTessCallback(tess.get(), GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(onError));
    gluTessCallback(tess.get(), GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(onEdgeFlag));
    // No normal is set, so GLU picks one that makes the contours' total signed area non-negative.
    // Clockwise outer contours therefore count as positive here; a fixed +z normal would leave
    // them unfilled.
    gluTessProperty(tess.get(), GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_POSITIVE);

    gluTessBeginPolygon(tess.get(), &state);
    for (const Contour& contour : contours)
    {
        gluTessBeginContour(tess.get());
        for (const ContourPoint& point : contour)
        {
            Vertex& vertex = state.vertices.emplace_back();
            vertex.coords[0] = static_cast<GLdouble>(static_cast<float>(point.x));
            vertex.coords[1] = static_cast<GLdouble>(static_cast<float>(point.y));
            gluTessVertex(tess.get(), vertex.coords, &vertex);
        }
        gluTessEndContour(tess.get());
    }
    gluTessEndPolygon(tess.get());
    if (state.failed || result.indices.size() % 3 != 0)
        return false;
    set.Append(result);
    return true;
}

}  // namespace detail
}  // namespace ZKSmartTool

#pragma once

#include <vector>

#include "platform/geomodel/CZKIMCurve.h"
#include "platform/geomodel/CZKIMMesh.h"
#include "platform/geomodel/CZKIMPolyline.h"
#include "platform/geomodel/CZKIMShell.h"
#include "platform/geomodel/SGeoMeshShellData.h"

namespace ZKIM {
namespace ALGORITHM {

using GeometryModelResource::CZKIMMesh;
using GeometryModelResource::CZKIMShell;
using GeometryModelResource::SGeoMeshShellData;
using GeometryPrimitiveResource::CZKIMCurve;
using GeometryPrimitiveResource::CZKIMPolyline;
using GeometryPrimitiveResource::CZKIMPosition;
using GeometryPrimitiveResource::CZKIMTransf;

class CZKIMMeshShellAlgorithm
{
public:
    // Triangulates every face of a face list (convex or concave, a last point
    // that repeats the first is dropped) into index triples over the same
    // points, appended to indices. Each triangle runs the way its face runs.
    // Faces with fewer than three distinct points give no triangles. False,
    // leaving indices unchanged, when the face list is malformed (a count or
    // an index out of range).
    static bool CvtShellToTrangleAry(const std::vector<CZKIMPosition>& points, const std::vector<int>& faces,
                                     std::vector<int>& indices);
    static bool CvtShellToTrangleAry(const CZKIMShell& shell, std::vector<int>& indices);

    // The quadrilaterals between neighbouring columns, as faces over the
    // points of all columns in order (replacing the shell). False when the
    // mesh has fewer than two columns or columns of different sizes.
    static bool MeshToShell(const CZKIMMesh& mesh, CZKIMShell& shell);

    // Makes the winding of triangles that share an edge (by position)
    // consistent, keeping the first triangle of each connected part; a closed
    // part is then turned to face outward. False, leaving indices unchanged,
    // for a count not divisible by three or an index out of range.
    static bool ReOrientTrangleIndex(const std::vector<CZKIMPosition>& positions, std::vector<int>& indices);

    // Merges points within tol, drops repeated corners and faces left with
    // fewer than three. False when no face remains.
    static bool OptGeoShell(CZKIMShell& shell, double tol);

    // Closed prism of a ring (at least three points) and the ring moved by
    // transf: one mesh with the sides and one shell with the bottom and top
    // faces, oriented outward. Appends to data; false for a degenerate ring.
    static bool ExMeshShell(const CZKIMTransf& transf, const std::vector<CZKIMPosition>& ring, SGeoMeshShellData& data);

    // Sweeps a section (given in the XY plane, placed at the start of the path
    // in the plane normal to the path's first span by plane_to_world_transf)
    // along the path with mitred joints. Appends one mesh of the rings, and,
    // for a closed section, a shell with the two end caps. False when the
    // section has fewer than two or the path fewer than two distinct points.
    static bool ExSectAlongCurve(const CZKIMPolyline& section, const CZKIMCurve& path, SGeoMeshShellData& data);
};

}  // namespace ALGORITHM
}  // namespace ZKIM

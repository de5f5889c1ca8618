#pragma once

#include <vector>

#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace ZKIM {
namespace GeometryModelResource {

using GeometryPrimitiveResource::CZKIMPosition;
using GeometryPrimitiveResource::CZKIMTransf;

// Points and a face list: per face its vertex count, then that many indices
// into the points.
class CZKIMShell
{
public:
    CZKIMShell() = default;
    CZKIMShell(const std::vector<CZKIMPosition>& points, const std::vector<int>& faces)
        : m_points(points), m_faces(faces) {}

    const std::vector<CZKIMPosition>& GetPoints() const { return m_points; }
    std::vector<CZKIMPosition>& GetPoints() { return m_points; }
    void SetPts(const std::vector<CZKIMPosition>& points) { m_points = points; }
    void AddPoint(const CZKIMPosition& p) { m_points.push_back(p); }

    const std::vector<int>& GetFacesIndex() const { return m_faces; }
    void SetFacesIndex(const std::vector<int>& faces) { m_faces = faces; }
    // Appends to the face list as it stands: a count or an index.
    void AddFaceIndex(int value) { m_faces.push_back(value); }
    void AddFaceIndex(const std::vector<int>& values);
    // Appends the points and one face over them.
    void AddFacePts(const std::vector<CZKIMPosition>& points);
    // Appends another shell's points and faces (its indices shifted).
    void AddShell(const CZKIMShell& other);

    void TransformBy(const CZKIMTransf& transf);
    bool IsEmpty() const { return m_points.empty() || m_faces.empty(); }

private:
    std::vector<CZKIMPosition> m_points;
    std::vector<int> m_faces;
};

}  // namespace GeometryModelResource
}  // namespace ZKIM

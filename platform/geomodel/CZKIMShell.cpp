/*
 * Builds up a mesh as one point array and one flat face list, where each count is followed by that
 * many point indices. Appending shifts incoming indices past the points already held, while a
 * transform touches the points alone.
 */
#include "platform/geomodel/CZKIMShell.h"

namespace ZKIM {
namespace GeometryModelResource {

void CZKIMShell::AddFaceIndex(const std::vector<int>& values)
{
    m_faces.insert(m_faces.end(), values.begin(), values.end());
}

void CZKIMShell::AddFacePts(const std::vector<CZKIMPosition>& points)
{
    // Must be read before the insert, as it is the index of the first new point.
    const int first = static_cast<int>(m_points.size());
    m_points.insert(m_points.end(), points.begin(), points.end());
    m_faces.push_back(static_cast<int>(points.size()));
    for (int i = 0; i < static_cast<int>(points.size()); ++i)
        m_faces.push_back(first + i);
}

void CZKIMShell::AddShell(const CZKIMShell& other)
{
    const int offset = static_cast<int>(m_points.size());
    m_points.insert(m_points.end(), other.m_points.begin(), other.m_points.end());
    const std::vector<int>& faces = other.m_faces;
    std::size_t i = 0;
    while (i < faces.size()) {
        const int count = faces[i++];
        m_faces.push_back(count);
        // Counts are copied unshifted, indices shifted: onto 4 existing points, 3 0 1 2 becomes 3
        // 4 5 6. The second condition stops at the end of a list cut short.
        for (int k = 0; k < count && i < faces.size(); ++k)
            m_faces.push_back(faces[i++] + offset);
    }
}

void CZKIMShell::TransformBy(const CZKIMTransf& transf)
{
    for (CZKIMPosition& p : m_points)
        p *= transf;
}

}  // namespace GeometryModelResource
}  // namespace ZKIM

/*
 * Keeps face groups in three parallel lists, where one index names a group's shell, material and
 * colour. AddFaces extends all three together, which the getters rely on.
 */
#include "platform/geomodel/CZKIMVisualPolyFaceMesh.h"

namespace ZKIM {
namespace GeometryModelResource {

void CZKIMVisualPolyFaceMesh::AddFaces(const CZKIMVisualShell& shell, const std::wstring& material,
                                       std::optional<SZKIMColour> colour)
{
    m_shells.push_back(shell);
    m_materials.push_back(material);
    m_colours.push_back(colour);
}

bool CZKIMVisualPolyFaceMesh::GetShellMaterial(int index, std::wstring& material) const
{
    // The output argument is written only on success, so a caller's default survives.
    if (index < 0 || index >= static_cast<int>(m_materials.size()) || m_materials[index].empty())
        return false;
    material = m_materials[index];
    return true;
}

bool CZKIMVisualPolyFaceMesh::GetShellColour(int index, SZKIMColour& colour) const
{
    // The optional keeps a missing colour apart from an all-zero one.
    if (index < 0 || index >= static_cast<int>(m_colours.size()) || !m_colours[index])
        return false;
    colour = *m_colours[index];
    return true;
}

void CZKIMVisualPolyFaceMesh::TransformBy(const CZKIMTransf& transf)
{
    for (CZKIMVisualShell& shell : m_shells)
        shell.TransformBy(transf);
}

}  // namespace GeometryModelResource
}  // namespace ZKIM

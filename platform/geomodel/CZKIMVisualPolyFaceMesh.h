#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/geomodel/CZKIMVisualShell.h"

namespace ZKIM {
namespace GeometryModelResource {

struct SZKIMColour
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
};

// Face groups, each a visual shell with an optional material name and colour.
class CZKIMVisualPolyFaceMesh
{
public:
    // An empty material name means none.
    void AddFaces(const CZKIMVisualShell& shell, const std::wstring& material = std::wstring(),
                  std::optional<SZKIMColour> colour = std::nullopt);

    const std::vector<CZKIMVisualShell>& GetFacesIndex() const { return m_shells; }
    // False when group index has no material name.
    bool GetShellMaterial(int index, std::wstring& material) const;
    // False when group index has no colour.
    bool GetShellColour(int index, SZKIMColour& colour) const;

    void TransformBy(const CZKIMTransf& transf);

private:
    std::vector<CZKIMVisualShell> m_shells;
    std::vector<std::wstring> m_materials;
    std::vector<std::optional<SZKIMColour>> m_colours;
};

}  // namespace GeometryModelResource
}  // namespace ZKIM

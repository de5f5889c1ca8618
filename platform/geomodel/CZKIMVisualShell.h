/*
 * Adds texture coordinates to a shell, held in a list of their own beside the inherited geometry.
 */
#pragma once

#include <vector>

#include "platform/geomodel/CZKIMShell.h"

namespace ZKIM {
namespace GeometryModelResource {

struct SZKIMTexCoord
{
    double u = 0.0;
    double v = 0.0;

    bool operator==(const SZKIMTexCoord& other) const { return u == other.u && v == other.v; }
};

// A shell with one texture coordinate per point.
class CZKIMVisualShell : public CZKIMShell
{
public:
    CZKIMVisualShell() = default;
    // The number of uvs is not compared with the shell's points; the caller keeps them in step,
    // here and in SetUVs.
    CZKIMVisualShell(const CZKIMShell& shell, const std::vector<SZKIMTexCoord>& uvs) : CZKIMShell(shell), m_uvs(uvs) {}

    const std::vector<SZKIMTexCoord>& GetUVs() const { return m_uvs; }
    void SetUVs(const std::vector<SZKIMTexCoord>& uvs) { m_uvs = uvs; }

private:
    std::vector<SZKIMTexCoord> m_uvs;
};

}  // namespace GeometryModelResource
}  // namespace ZKIM

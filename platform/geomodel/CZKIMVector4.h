#pragma once

namespace ZKIM {
namespace GeometryPrimitiveResource {

// Four doubles, elements 0 to 3; zero by default.
class CZKIMVector4
{
public:
    CZKIMVector4() = default;
    CZKIMVector4(double x, double y, double z, double w) : m_v{x, y, z, w} {}

    void Set(double x, double y, double z, double w);

    double& operator[](int i) { return m_v[i]; }
    double operator[](int i) const { return m_v[i]; }

    // Exact comparisons; operator< is lexicographic over the four elements.
    bool operator==(const CZKIMVector4& other) const;
    bool operator!=(const CZKIMVector4& other) const { return !(*this == other); }
    bool operator<(const CZKIMVector4& other) const;

private:
    double m_v[4] = {0.0, 0.0, 0.0, 0.0};
};

}  // namespace GeometryPrimitiveResource
}  // namespace ZKIM

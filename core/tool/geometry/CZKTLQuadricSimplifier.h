#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/HugePageAllocator.h"

namespace ZKSmartTool {

// Edge-collapse simplification by the quadric error metric, in the iterative,
// threshold-driven form: vertex quadrics are area-weighted averages of the
// plane quadrics of their triangles, each triangle collapses only its cheapest
// edge, and borders move only through triangles of area at most 0.001.
class CZKTLQuadricSimplifier
{
public:
    // The working arrays are large and filled once: huge pages spare most page faults.
    template <typename Value>
    using Array = std::vector<Value, zkos::HugePageAllocator<Value>>;

    struct SVec3
    {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
    };

    // Symmetric 4 x 4 matrix (aa, ab, ac, ad, bb, bc, bd, cc, cd, dd) of the planes a x + b y + c z + d = 0.
    struct SQuadric
    {
        double m[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    };

    struct STexCoord
    {
        double u = 0.0;
        double v = 0.0;
    };

    // What a triangle brings besides its corners; texture coordinates, material
    // and batch id are kept only once some triangle has them.
    struct STriangleData
    {
        bool withUvs = false;
        STexCoord uvs[3];
        std::int32_t material = 0;
        std::int32_t batchId = -1;
    };

    struct STriangle
    {
        double err[4] = {0, 0, 0, 0};  // edges (v0, v1), (v1, v2), (v2, v0), and the least of them
        std::int32_t v[3] = {0, 0, 0};
        float n[3] = {0, 0, 0};        // unit normal, set once when the mesh is first prepared
        std::int32_t id = 0;           // number in the order added: the key of its data
        std::uint8_t deleted = 0;
        std::uint8_t dirty = 0;
    };

    struct SVertex
    {
        SVec3 p;
        std::int32_t tstart = 0;
        std::int32_t tcount = 0;
        SQuadric q;
        std::int32_t border = 0;
    };

    // Number of the new material.
    std::int32_t AddMaterial(const std::string& name);
    // Number of the new vertex.
    std::int32_t AddVertex(const SVec3& p);
    void AddTriangle(std::int32_t v0, std::int32_t v1, std::int32_t v2, const STriangleData& data);
    void AddTriangle(std::int32_t v0, std::int32_t v1, std::int32_t v2);
    void Reserve(std::size_t vertexCount, std::size_t triangleCount);

    // Collapses edges until at most targetCount triangles are left or 100 passes are done.
    void Simplify(int targetCount, double aggressiveness);
    // Collapses only edges that cost no error and touch no border.
    void SimplifyLossless();

    const Array<STriangle>& GetTriangles() const { return triangles_; }
    const Array<SVertex>& GetVertices() const { return vertices_; }
    const std::vector<std::string>& GetMaterialNames() const { return materialNames_; }

    bool HasUvs(const STriangle& t) const { return !withUvs_.empty() && withUvs_[t.id]; }
    const STexCoord& GetUv(const STriangle& t, int corner) const { return uvs_[3 * std::size_t(t.id) + corner]; }
    std::int32_t GetMaterial(const STriangle& t) const { return materials_.empty() ? 0 : materials_[t.id]; }
    std::int32_t GetBatchId(const STriangle& t) const { return batchIds_.empty() ? -1 : batchIds_[t.id]; }

private:
    struct SRef
    {
        std::int32_t tid;
        std::int32_t tvertex;
    };

    void UpdateMesh(int iteration);
    void CompactMesh();
    double EdgeError(int i1, int i2, SVec3& result) const;
    bool IsFlipped(const SVec3& p, int i1, const SVertex& a, std::vector<std::int32_t>& deleted) const;
    void UpdateUvs(const SVertex& v, const SVec3& p, const std::vector<std::int32_t>& deleted);
    void UpdateTriangles(int i0, const SVertex& v, const std::vector<std::int32_t>& deleted, int& deletedCount);

    void prepareQuadrics();
    void buildReferences();
    void markBorders();
    void updateErrors(STriangle& t) const;
    // A refused collapse is refused again until one of its two vertices, a
    // neighbour's position or a triangle around them changes: each such change
    // stamps the vertices concerned, and a refusal remembers when it was made.
    void resetRefusals();
    void stamp(std::int32_t vertex) { vertexStamps_[vertex] = ++clock_; }
    bool wasRefused(const STriangle& t, int corner) const;
    void rememberRefusal(const STriangle& t, int corner);
    // One pass over the triangles; true when the target was reached.
    bool collapsePass(double threshold, bool lossless, int startCount, int targetCount, int& deletedCount);
    bool collapseEdge(int i0, int i1, bool withUvs, int& deletedCount);

    Array<STriangle> triangles_;
    Array<SVertex> vertices_;
    Array<SRef> refs_;
    std::vector<std::string> materialNames_;
    std::int32_t nextId_ = 0;
    std::size_t reservedTriangles_ = 0;
    // Per triangle id, empty until some triangle has a value other than the default.
    std::vector<std::uint8_t> withUvs_;
    std::vector<STexCoord> uvs_;  // three per triangle id
    std::vector<std::int32_t> materials_;
    std::vector<std::int32_t> batchIds_;
    std::vector<std::int32_t> deletedA_;
    std::vector<std::int32_t> deletedB_;
    // Per triangle id: when its corners in `mask` (edges starting there) were refused.
    struct SRefusal
    {
        std::uint64_t at = 0;
        std::uint8_t mask = 0;
    };
    std::vector<SRefusal> refusals_;
    std::vector<std::uint64_t> vertexStamps_;
    std::uint64_t clock_ = 0;
};

}  // namespace ZKSmartTool

/*
 * Finds which triangles of a set of meshes can be seen from outside and copies them out per mesh,
 * with each instance's transform applied to the positions. DealCvt drives it: GenPixSet renders
 * the model from directions around its box and reads the visible triangles into m_visible, then
 * CvtPixSetToGeo gathers them by mesh and instance. ViewRefiner adds close-ups of sparsely covered
 * image blocks, so that small pieces also get pixels. In whole-instance mode one visible triangle
 * brings in its entire instance.
 */
#include "core/tool/geometry/outline/CZKTLOutlineCvt.h"

#include <cmath>
#include <utility>

#include "core/tool/geometry/outline/CZKTLOutlineRender.h"
#include "core/tool/geometry/outline/detail/OutlineImage.h"
#include "platform/geomodel/CZKIMGeoModelConfig.h"
#include "platform/geomodel/CZKIMMatrix4.h"

namespace ZKSmartTool {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKIM::GeometryPrimitiveResource::CZKIMVector4;
using ZKSmartZkg::SZKLGZkgGeoTrangle;
using namespace detail;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPitchAngles[] = {-kPi / 4, 0.0, kPi / 4};
constexpr double kYawStep = kPi / 4;
constexpr int kYawViews = 8;
// The eye stands this many half box diagonals away from the box middle.
constexpr double kEyeDistanceFactor = 1.25;
constexpr double kNearPlane = 0.1;
// A block is zoomed into while its covered share stays at or below the threshold of its depth.
constexpr double kCoverageThresholds[] = {0.4, 0.1, 0.05};
constexpr int kRefineDepths = 3;
constexpr double kWholeInstanceCoverage = 0.1;

// A view as eye point, viewing direction and up vector. The projection is not part of it but is
// kept in the renderer, so it has to be set along with each new camera.
struct Camera
{
    CZKIMPosition eye;
    CZKIMVector direction;
    CZKIMVector up;

    CZKIMMatrix4 View() const { return CZKIMMatrix4::LookAtMatrix(eye, direction, up); }
};

// Projects or unprojects a point, dividing by w.
CZKIMPosition transformPoint(const CZKIMMatrix4& matrix, double x, double y, double z)
{
    const CZKIMVector4 moved = matrix * CZKIMVector4(x, y, z, 1.0);
    return CZKIMPosition(moved[0] / moved[3], moved[1] / moved[3], moved[2] / moved[3]);
}

// Needs a non-empty map. The keys are unique and sorted, so checking both ends is enough: ids 0,
// 1, 3 fail because the last is 3 and not 2.
bool idsAreDense(const std::map<unsigned, SZKTLGeoTrangle>& meshes)
{
    return meshes.begin()->first == 0 && meshes.rbegin()->first == meshes.size() - 1;
}

bool hasOnePerVertex(std::size_t arraySize, const SZKLGZkgGeoTrangle& trangle)
{
    return arraySize == trangle.positions.size();
}

// Renders the views of the blocks of the last image that the model covers
// sparsely, each zoomed to the block's extent around its mean point.
class ViewRefiner
{
public:
    ViewRefiner(CZKTLOutlineRender& render, bool wholeInstances)
        : m_render(render),
          m_imageSize(render.GetImageSize()),
          m_blockWidth(blockWidth(m_imageSize)),
          m_blockHeight(blockHeight(m_imageSize)),
          m_wholeInstances(wholeInstances)
    {
    }

    // Expects the renderer to hold the projection and the image of `camera`. The matrices and
    // block statistics are taken before the loop, because each zoomed view replaces both in the
    // renderer; the recursion goes deeper from a zoomed view before the next block is handled.
    void Refine(const Camera& camera, int depth)
    {
        // Also keeps the index into kCoverageThresholds valid, which has one entry for each depth
        // from 0 to 2.
        if (depth >= kRefineDepths)
            return;
        const CZKIMMatrix4 viewProjection = m_render.GetProjection() * camera.View();
        const CZKIMMatrix4 inverse = viewProjection.Inverse();
        const std::vector<SZKTLOutlineBlockStat> stats = m_render.ReadBlockStats(viewProjection);
        for (std::uint32_t row = 0; row < kBlockRows; ++row) {
            for (std::uint32_t column = 0; column < kBlockColumns; ++column) {
                const SZKTLOutlineBlockStat& stat = stats[row * kBlockColumns + column];
                if (stat.count == 0)
                    continue;
                // With blocks of 100 by 50 pixels, a count of 1500 gives 0.3: zoomed into at depth
                // 0, where the limit is 0.4, but left alone at depth 1, where it is 0.1.
                const double coverage = static_cast<double>(stat.count) / (m_blockWidth * m_blockHeight);
                // Here a single visible triangle is enough to bring in an instance, so a lower
                // limit applies and the close-ups are not refined further.
                if (m_wholeInstances && coverage > kWholeInstanceCoverage)
                    continue;
                if (coverage > kCoverageThresholds[depth])
                    continue;
                const Camera zoomed = ZoomInto(camera, viewProjection, inverse, column, row, stat.mean);
                m_render.RenderView(zoomed.View());
                if (!m_wholeInstances)
                    Refine(zoomed, depth + 1);
            }
        }
    }

private:
    // Sets the projection of the zoomed view and returns its camera.
    Camera ZoomInto(const Camera& camera, const CZKIMMatrix4& viewProjection, const CZKIMMatrix4& inverse,
                    std::uint32_t column, std::uint32_t row, const CZKIMPosition& mean)
    {
        const double x0 = column * m_blockWidth;
        const double y0 = row * m_blockHeight;
        const double left = ToDeviceX(x0);
        const double right = ToDeviceX(x0 + m_blockWidth - 1);
        const double bottom = ToDeviceY(y0);
        const double top = ToDeviceY(y0 + m_blockHeight - 1);
        const double centreX = (left + right) / 2.0;
        const double centreY = (bottom + top) / 2.0;
        // The block's edges are unprojected at the depth of the mean point, so width and height
        // below are lengths in the model at that point.
        const double depth = transformPoint(viewProjection, mean.GetX(), mean.GetY(), mean.GetZ()).GetZ();

        const CZKIMPosition rightPoint = transformPoint(inverse, right, centreY, depth);
        const CZKIMPosition topPoint = transformPoint(inverse, centreX, top, depth);
        const CZKIMPosition leftPoint = transformPoint(inverse, left, centreY, depth);
        const CZKIMPosition bottomPoint = transformPoint(inverse, centreX, bottom, depth);
        const double width = rightPoint.DistToPt(leftPoint);
        const double height = topPoint.DistToPt(bottomPoint);

        // The new eye keeps the old distance to the mean point but lies straight behind it along
        // the viewing direction; the mean thus falls in the middle of the image and halfway
        // between eye and far plane.
        const double distance = camera.eye.DistToPt(mean);
        m_render.SetProjection(
            CZKIMMatrix4::OrthoMatrix(-width / 2, width / 2, -height / 2, height / 2, kNearPlane, 2.0 * distance));
        Camera zoomed;
        zoomed.direction = camera.direction.normalise();
        zoomed.eye = mean - zoomed.direction * distance;
        zoomed.up = (zoomed.direction * camera.up) * zoomed.direction;
        return zoomed;
    }

    // Pixel 0 maps to -1 and the full width to 1: in an image 1000 wide, pixel 250 gives -0.5.
    double ToDeviceX(double pixel) const { return 2.0 * pixel / m_imageSize.width - 1.0; }
    double ToDeviceY(double pixel) const { return 2.0 * pixel / m_imageSize.height - 1.0; }

    // Declared in the order the constructor needs: the image size is read from the renderer, and
    // the block sizes are worked out from the image size.
    CZKTLOutlineRender& m_render;
    SZKTLOutlineImageSize m_imageSize;
    std::uint32_t m_blockWidth;
    std::uint32_t m_blockHeight;
    bool m_wholeInstances;
};

// The camera of one base view: the eye on a sphere around the box middle,
// turned by pitch about -x and by yaw about z.
Camera baseCamera(const CZKIMBoundingBox& box, double pitch, double yaw)
{
    const CZKIMPosition middle = box.MiddlePt();
    const double diagonal = box.LowPt().DistToPt(box.HighPt());
    // For a box diagonal of 8 the eye stands 1.25 x 8 / 2 = 5 from the middle, outside the box,
    // whose corners are 4 away.
    const CZKIMVector start(0.0, -kEyeDistanceFactor * diagonal / 2.0, 0.0);
    const CZKIMVector pitched = start * ZKIM::GeometryPrimitiveResource::rotate_transf(pitch, CZKIMVector(-1, 0, 0));
    // Yaw turns only the horizontal part; the height reached by the pitch is put back afterwards.
    CZKIMVector offset = CZKIMVector(pitched.GetX(), pitched.GetY(), 0.0) *
                         ZKIM::GeometryPrimitiveResource::rotate_transf(yaw, CZKIMVector::ZAxis);
    offset.SetZ(pitched.GetZ());

    Camera camera;
    camera.eye = middle + offset;
    camera.direction = (middle - camera.eye).normalise();
    CZKIMVector horizontal = offset.normalise();
    horizontal.SetZ(0.0);
    // At pitch 0 the offset is level, and its cross product with its own horizontal part gives no
    // rotation axis, so z serves as up. Otherwise up is the offset turned by 90 degrees in the
    // vertical plane through it.
    if (ZKIM::GeometryPrimitiveResource::parallel(horizontal, offset, ZKIM::CZKIMGeoModelConfig::getnor()))
        camera.up = CZKIMVector::ZAxis;
    else
        camera.up = (offset * ZKIM::GeometryPrimitiveResource::rotate_transf(kPi / 2, horizontal * offset)).normalise();
    return camera;
}

// The orthographic projection that frames the whole box seen through `view`.
CZKIMMatrix4 boxProjection(const CZKIMBoundingBox& box, const CZKIMMatrix4& view)
{
    // Only the extents are used: the camera looks at the box middle, so the frame is centred on
    // the viewing axis.
    const CZKIMBoundingBox seen = box * view.ToTransf();
    const double width = seen.HighPt().GetX() - seen.LowPt().GetX();
    const double height = seen.HighPt().GetY() - seen.LowPt().GetY();
    const double farPlane = seen.LowPt().DistToPt(seen.HighPt());
    return CZKIMMatrix4::OrthoMatrix(-width / 2, width / 2, -height / 2, height / 2, kNearPlane, farPlane);
}

// The 24 base views around the box, each followed by its refinements.
void renderAllViews(CZKTLOutlineRender& render, const CZKIMBoundingBox& box, bool wholeInstances)
{
    ViewRefiner refiner(render, wholeInstances);
    for (double pitch : kPitchAngles) {
        for (int yawStep = 0; yawStep < kYawViews; ++yawStep) {
            const Camera camera = baseCamera(box, pitch, yawStep * kYawStep);
            const CZKIMMatrix4 view = camera.View();
            // Set anew for each base view, as earlier refinements leave the projection of their
            // last zoom behind.
            render.SetProjection(boxProjection(box, view));
            render.RenderView(view);
            refiner.Refine(camera, 0);
        }
    }
}

// A visible triangle's instance being built up: its triangle set and, in the
// default mode, the new number of each source vertex already copied.
struct InstanceTrangle
{
    SZKLGZkgGeoTrangle trangle;
    // Filled at the first visible triangle; -1 marks a vertex not copied yet.
    std::vector<std::int32_t> newVertex;
    bool started = false;
};

void copyWholeInstance(const SZKLGZkgGeoTrangle& source, const CZKIMTransf& transf, SZKLGZkgGeoTrangle& target)
{
    target.positions.reserve(source.positions.size());
    for (const CZKIMPosition& position : source.positions)
        target.positions.push_back(position * transf);
    target.normals = source.normals;
    target.uvs = source.uvs;
    // Valid unchanged, since every vertex is kept in its old place.
    target.indices = source.indices;
    target.batchIds = source.batchIds;
}

bool namesExistingVertices(const SZKLGZkgGeoTrangle& source, std::size_t triangle)
{
    for (std::size_t corner = 0; corner < 3; ++corner) {
        const std::int32_t index = source.indices[3 * triangle + corner];
        if (index < 0 || static_cast<std::size_t>(index) >= source.positions.size())
            return false;
    }
    return true;
}

// Copies one triangle whose corners all name existing vertices.
void appendVisibleTriangle(const SZKLGZkgGeoTrangle& source, const CZKIMTransf& transf, std::size_t triangle,
                           InstanceTrangle& target)
{
    if (target.newVertex.empty())
        target.newVertex.assign(source.positions.size(), -1);
    SZKLGZkgGeoTrangle& out = target.trangle;
    for (std::size_t corner = 0; corner < 3; ++corner) {
        const auto vertex = static_cast<std::size_t>(source.indices[3 * triangle + corner]);
        // A corner shared by triangles is copied once. Triangles (4, 7, 9) and (9, 7, 2) yield the
        // new indices 0, 1, 2 and 2, 1, 3, with four vertices in all.
        if (target.newVertex[vertex] < 0) {
            out.positions.push_back(source.positions[vertex] * transf);
            // An optional array without one value per vertex is dropped, so a copied array is
            // either empty or as long as the positions.
            if (hasOnePerVertex(source.uvs.size(), source))
                out.uvs.push_back(source.uvs[vertex]);
            if (hasOnePerVertex(source.normals.size(), source))
                out.normals.push_back(source.normals[vertex]);
            if (hasOnePerVertex(source.batchIds.size(), source))
                out.batchIds.push_back(source.batchIds[vertex]);
            target.newVertex[vertex] = static_cast<std::int32_t>(out.positions.size() - 1);
        }
        out.indices.push_back(target.newVertex[vertex]);
    }
}

}  // namespace

// Returns false when nothing was visible, and `out` is then left untouched. m_meshes borrows the
// caller's map for the duration of this call only.
bool CZKTLOutlineCvt::DealCvt(std::map<unsigned, SZKTLGeoTrangle>& meshes,
                              std::map<unsigned, SZKLGZkgGeoTrangle>& out, CZKIMBoundingBox box, bool wholeInstances)
{
    m_wholeInstances = wholeInstances;
    m_box = box;
    m_meshes = &meshes;
    GenPixSet();
    const bool found = !m_visible.empty();
    if (found)
        CvtPixSetToGeo(out);
    m_meshes = nullptr;
    return found;
}

void CZKTLOutlineCvt::GenPixSet()
{
    // Results of an earlier call are dropped first, so each early return leaves an empty set,
    // which DealCvt reports as failure.
    m_visible.clear();
    m_errorTips.clear();
    if (m_meshes->empty())
        return;
    // The head table is indexed by mesh id, so only ids 0 to n-1 can be rendered.
    if (!idsAreDense(*m_meshes)) {
        m_errorTips = L"Mesh ids are not numbered 0 to n-1";
        return;
    }

    CZKTLOutlineRender render(*m_meshes, m_imageSize);
    if (!render.Init()) {
        m_errorTips = render.GetErrorTips();
        return;
    }
    renderAllViews(render, m_box, m_wholeInstances);
    m_visible = render.ReadVisible();
    if (m_visible.empty())
        m_errorTips = L"Not Read pixels";
}

void CZKTLOutlineCvt::CvtPixSetToGeo(std::map<unsigned, SZKLGZkgGeoTrangle>& out)
{
    // Keyed by (mesh id, instance), so that the sets come out in ascending order of both.
    std::map<std::pair<unsigned, std::int32_t>, InstanceTrangle> instances;
    for (const SZKTLVisibleTrangle& visible : m_visible) {
        const auto mesh = m_meshes->find(static_cast<unsigned>(visible.meshId));
        if (mesh == m_meshes->end() || mesh->second.trangle == nullptr)
            continue;
        const SZKLGZkgGeoTrangle& source = *mesh->second.trangle;
        const auto triangle = static_cast<std::size_t>(visible.trangle);
        // Triangle 2 uses indices 6 to 8, so at least 9 must be there.
        if (source.indices.size() < 3 * triangle + 3)
            continue;
        if (!m_wholeInstances && !namesExistingVertices(source, triangle))
            continue;
        const CZKIMTransf& transf = mesh->second.instances[static_cast<std::size_t>(visible.instance)];
        InstanceTrangle& target = instances[{mesh->first, visible.instance}];
        if (!m_wholeInstances)
            appendVisibleTriangle(source, transf, triangle, target);
        else if (!target.started)
            copyWholeInstance(source, transf, target.trangle);
        target.started = true;
    }
    // Instances of one mesh end up in a single set; a mesh with nothing visible gets no entry, and
    // sets already in `out` are added to.
    for (const auto& [key, instance] : instances)
        out[key.first].Append(instance.trangle);
}

}  // namespace ZKSmartTool

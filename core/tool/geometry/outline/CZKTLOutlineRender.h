#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/tool/geometry/outline/CZKTLOutlineCvt.h"
#include "core/tool/geometry/outline/detail/OffscreenGlContext.h"
#include "platform/geomodel/CZKIMMatrix4.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartTool {

// Covered pixels of one image block and the mean world position they show.
struct SZKTLOutlineBlockStat
{
    std::uint32_t count = 0;
    ZKIM::GeometryPrimitiveResource::CZKIMPosition mean;
};

// The GPU side of one outline conversion: an off-screen context, an id image with
// its depth and the block statistics, and the visibility bit table that the id
// images read back fill. Everything is created by Init and released by the
// destructor, on the calling thread.
class CZKTLOutlineRender
{
public:
    // `meshes` must be numbered 0 to n-1 and outlive the renderer.
    CZKTLOutlineRender(const std::map<unsigned, SZKTLGeoTrangle>& meshes, SZKTLOutlineImageSize imageSize);
    ~CZKTLOutlineRender();
    CZKTLOutlineRender(const CZKTLOutlineRender&) = delete;
    CZKTLOutlineRender& operator=(const CZKTLOutlineRender&) = delete;

    // Creates the context, buffers, framebuffer and programs and uploads the
    // meshes; false with GetErrorTips set on failure.
    bool Init();

    const SZKTLOutlineImageSize& GetImageSize() const { return m_imageSize; }

    void SetProjection(const ZKIM::GeometryPrimitiveResource::CZKIMMatrix4& projection) { m_projection = projection; }
    const ZKIM::GeometryPrimitiveResource::CZKIMMatrix4& GetProjection() const { return m_projection; }

    // Renders the ids seen through `view` and the current projection and marks
    // the triangles that show; marks accumulate over all views.
    void RenderView(const ZKIM::GeometryPrimitiveResource::CZKIMMatrix4& view);
    // Statistics of the blocks of the last rendered depth image, row by row from
    // the bottom; `viewProjection` is the projection times the view of that image.
    std::vector<SZKTLOutlineBlockStat> ReadBlockStats(const ZKIM::GeometryPrimitiveResource::CZKIMMatrix4& viewProjection);
    // Every marked triangle, in ascending mesh id, instance and triangle order.
    std::vector<SZKTLVisibleTrangle> ReadVisible() const;

    const std::wstring& GetErrorTips() const { return m_errorTips; }
    // The compiler and linker messages of the programs that failed in Init.
    const std::string& GetShaderLog() const { return m_shaderLog; }

private:
    struct MeshRecord
    {
        GLuint vertexBuffer = 0;
        GLuint vertexArray = 0;
        GLuint indexBuffer = 0;
        GLuint instanceBuffer = 0;
        GLsizei indexCount = 0;
        GLsizei instanceCount = 0;
        std::int32_t depthOffsetLevel = 0;
        unsigned meshId = 0;
    };

    void BuildHeadTable();
    bool CreateBuffers();
    bool CreateFramebuffer();
    bool CreatePrograms();
    void UploadMesh(unsigned meshId, const SZKTLGeoTrangle& mesh);
    void ReleaseGlObjects();

    const std::map<unsigned, SZKTLGeoTrangle>& m_meshes;
    SZKTLOutlineImageSize m_imageSize;
    std::unique_ptr<detail::OffscreenGlContext> m_context;
    bool m_glReady = false;

    // Two words per mesh id: its first bit-table word and its words per instance.
    std::vector<std::uint32_t> m_heads;
    std::uint32_t m_totalWords = 0;
    std::vector<std::uint32_t> m_bits;
    // A band of rows of the id image, read back to mark the triangles it shows.
    std::vector<std::uint32_t> m_idBand;

    GLuint m_framebuffer = 0;
    GLuint m_colorTexture = 0;
    GLuint m_depthTexture = 0;
    GLuint m_sumsBuffer = 0;
    GLuint m_countsBuffer = 0;
    GLuint m_renderProgram = 0;
    GLuint m_blockProgram = 0;
    GLint m_wvpLocation = -1;
    GLint m_meshIdLocation = -1;
    GLint m_invViewProjLocation = -1;

    ZKIM::GeometryPrimitiveResource::CZKIMMatrix4 m_projection;
    std::vector<MeshRecord> m_records;
    std::wstring m_errorTips;
    std::string m_shaderLog;
};

}  // namespace ZKSmartTool

/*
 * Draws instanced meshes into an off-screen image whose pixels name the triangle they show, and
 * collects those triangles as bits in a table kept in main memory. Init lays out that table,
 * creates the GL objects and uploads the meshes; a projection must be set before the views are
 * rendered. Each RenderView call draws one view, reads the ids back in bands and adds to the same
 * bits, which ReadVisible finally turns into a list. ReadBlockStats works on the depth left by the
 * latest view, so it belongs between that view and the next. GL calls need the context that Init
 * creates.
 */
#include "core/tool/geometry/outline/CZKTLOutlineRender.h"

#include <array>
#include <cstring>

#include "core/tool/geometry/outline/detail/OutlineImage.h"
#include "core/tool/geometry/outline/detail/OutlineShaders.h"
#include "core/tool/geometry/outline/detail/VisibleBits.h"

namespace ZKSmartTool {

using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using namespace detail;

namespace {

// The instance matrix takes four consecutive locations, one per column, so it occupies 1 to 4 and
// the next free location is 5.
constexpr GLuint kPositionAttribute = 0;
constexpr GLuint kInstanceMatrixAttribute = 1;
// Storage buffer binding points of the block program: the position sums use the first, the pixel
// counts the second.
constexpr GLuint kFirstBinding = 0;
constexpr GLuint kSecondBinding = 1;
// Polygon offset factor per depth offset level: level 3 gives 3 * 0.125 = 0.375.
constexpr double kDepthOffsetStep = 0.125;
// The id image holds (mesh id + 1, triangle + 1, instance + 1) per pixel and is
// read back in bands of rows; the image height is a multiple of the band.
constexpr std::size_t kIdWordsPerPixel = 3;
// Tied to the group size so that a valid image height divides into whole bands and the last
// glReadPixels never reaches past the top row.
constexpr GLsizei kIdBandRows = kGroupSize;
// glClearBufferuiv reads four components even though the id image stores three. Ids are stored
// plus one, which leaves zero free for pixels that no triangle has covered.
const GLuint kBackgroundId[4] = {0, 0, 0, 1};

// GLSL reads matrices column by column: the transposed rows are the columns.
std::array<GLfloat, 16> toGlMatrix(const CZKIMMatrix4& matrix)
{
    const std::array<double, 16> columns = matrix.Transpose().GetData();
    std::array<GLfloat, 16> result{};
    for (std::size_t i = 0; i < columns.size(); ++i)
        result[i] = static_cast<GLfloat>(columns[i]);
    return result;
}

// The length reported by GL includes the terminating zero. At least one character is allocated so
// that GL has room for the terminator when there is no log, and returning through c_str() drops
// the terminator and anything after it.
std::string shaderLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return log.c_str();
}

// Same handling of length and terminator as in shaderLog, for the messages of the link step.
std::string programLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return log.c_str();
}

// 0 when the shader does not compile, with the compiler's log added to `log`.
GLuint compileShader(GLenum type, const std::string& source, std::string& log)
{
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return shader;
    const std::string prefix = type == GL_VERTEX_SHADER ? "Shader compilation failed: " : "shader compilation failed: ";
    log += prefix + shaderLog(shader) + "\n";
    glDeleteShader(shader);
    return 0;
}

// 0 when a stage does not compile or the program does not link, with the
// reason added to `log`.
GLuint linkProgram(const std::vector<std::pair<GLenum, std::string>>& stages, std::string& log)
{
    std::vector<GLuint> shaders;
    for (const auto& [type, source] : stages) {
        const GLuint shader = compileShader(type, source, log);
        // A failing stage ends the build at once. The stages compiled before it are not attached
        // to any program yet, so they have to be deleted here.
        if (shader == 0) {
            for (GLuint compiled : shaders)
                glDeleteShader(compiled);
            return 0;
        }
        shaders.push_back(shader);
    }
    const GLuint program = glCreateProgram();
    for (GLuint shader : shaders)
        glAttachShader(program, shader);
    glLinkProgram(program);
    // Deleting an attached shader only flags it: GL keeps it until the program itself is deleted.
    // The program is thus the one name left to release, whether or not the link succeeded.
    for (GLuint shader : shaders)
        glDeleteShader(shader);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE)
        return program;
    log += "Shader linking failed: " + programLog(program) + "\n";
    glDeleteProgram(program);
    return 0;
}

// Returns a buffer name even if the allocation fails; the failure shows only in glGetError, which
// CreateBuffers checks after its last buffer.
GLuint createStorageBuffer(const void* data, GLsizeiptr bytes, GLenum usage)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    glBufferData(GL_SHADER_STORAGE_BUFFER, bytes, data, usage);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    return buffer;
}

// Allocates storage without filling it, so the content is undefined until the first clear or draw.
GLuint createImageTexture(const SZKTLOutlineImageSize& size, GLint internalFormat, GLenum format, GLenum type)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height), 0,
                 format, type, nullptr);
    // The default minifying filter expects mipmaps, and without them the texture would be
    // incomplete when a shader samples it. Integer formats such as the id image also allow no
    // filter but nearest.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// Copies a storage buffer out and writes zeros back.
std::vector<std::uint32_t> takeStorageBuffer(GLuint buffer, std::size_t words)
{
    // Starts as zeros, so a failed mapping yields zero counts, which ReadBlockStats reports as
    // empty blocks.
    std::vector<std::uint32_t> values(words, 0);
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(words * sizeof(std::uint32_t));
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    void* mapped = glMapBufferRange(GL_SHADER_STORAGE_BUFFER, 0, bytes, GL_MAP_READ_BIT | GL_MAP_WRITE_BIT);
    if (mapped != nullptr) {
        std::memcpy(values.data(), mapped, static_cast<std::size_t>(bytes));
        // Clearing during the same mapping lets the next dispatch start its sums from zero without
        // a separate upload.
        std::memset(mapped, 0, static_cast<std::size_t>(bytes));
        glUnmapBuffer(GL_SHADER_STORAGE_BUFFER);
    }
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    return values;
}

// The indices with every triangle that names a missing vertex made degenerate,
// so that the driver never fetches outside the vertex buffer.
std::vector<GLuint> checkedIndices(const ZKSmartZkg::SZKLGZkgGeoTrangle& trangle)
{
    const std::size_t vertexCount = trangle.positions.size();
    const std::size_t triangleCount = trangle.indices.size() / 3;
    // Integer division drops an incomplete last triangle, so 7 indices give 2 triangles, the same
    // rounding as in triangleCountOf. Zeros are the degenerate form: with 3 vertices, the triangle
    // 0, 1, 3 stays 0, 0, 0. It keeps its slot, so the triangles after it keep their numbers in
    // the id image and in the bit table.
    std::vector<GLuint> indices(triangleCount * 3, 0);
    for (std::size_t t = 0; t < triangleCount; ++t) {
        bool valid = true;
        for (std::size_t c = 0; c < 3; ++c) {
            const std::int32_t index = trangle.indices[3 * t + c];
            valid = valid && index >= 0 && static_cast<std::size_t>(index) < vertexCount;
        }
        if (!valid)
            continue;
        for (std::size_t c = 0; c < 3; ++c)
            indices[3 * t + c] = static_cast<GLuint>(trangle.indices[3 * t + c]);
    }
    return indices;
}

// BuildHeadTable and ReadVisible both size their walk with this count, so the bits read are the
// bits reserved. A mesh without geometry counts as 0.
std::size_t triangleCountOf(const SZKTLGeoTrangle& mesh)
{
    return mesh.trangle == nullptr ? 0 : mesh.trangle->indices.size() / 3;
}

}  // namespace

// Keeps a reference to the map and makes no GL call; the context first exists in Init.
CZKTLOutlineRender::CZKTLOutlineRender(const std::map<unsigned, SZKTLGeoTrangle>& meshes,
                                       SZKTLOutlineImageSize imageSize)
    : m_meshes(meshes), m_imageSize(imageSize)
{
}

// The GL objects are deleted while their context still exists, hence before the reset. After an
// Init that failed halfway the names not yet created are 0, which the GL delete calls ignore.
CZKTLOutlineRender::~CZKTLOutlineRender()
{
    if (m_glReady)
        ReleaseGlObjects();
    m_context.reset();
}

// The head table comes first because CreateBuffers sizes the bit table from its total. Meshes are
// uploaded last, in map order, so the records and therefore the draws follow ascending mesh ids.
bool CZKTLOutlineRender::Init()
{
    BuildHeadTable();
    m_context = std::make_unique<OffscreenGlContext>();
    if (!m_context->Create()) {
        m_errorTips = L"OpenGL Init Fail";
        return false;
    }
    // Set before the remaining steps so that the destructor also releases what a later failure
    // leaves behind.
    m_glReady = true;
    // No surface is ever presented, so there is no swap interval to set.
    if (!CreateBuffers() || !CreateFramebuffer()) {
        m_errorTips = L"OpenGL FrameBuffer is not Complete";
        return false;
    }
    if (!CreatePrograms()) {
        m_errorTips = L"shader compile fail";
        return false;
    }
    for (const auto& [meshId, mesh] : m_meshes)
        UploadMesh(meshId, mesh);
    return true;
}

// Gives every instance its own run of whole words, one bit per triangle. Mesh 0 with 40 triangles
// and 2 instances takes 2 words per instance and gets the head (0, 2); mesh 1 with 5 triangles and
// 3 instances then gets (4, 1), and the total is 7 words. Entries are appended in map order, so
// the numbering 0 to n-1 is what places the head of mesh id at 2 * id.
void CZKTLOutlineRender::BuildHeadTable()
{
    m_heads.clear();
    std::uint32_t firstWord = 0;
    for (const auto& [meshId, mesh] : m_meshes) {
        // Signed on purpose: for 0 triangles, (0 - 1) / 32 truncates to 0 and the mesh gets 1 word
        // per instance, while an unsigned 0 - 1 would wrap to a huge count.
        const auto triangles = static_cast<std::int64_t>(triangleCountOf(mesh));
        const auto wordsPerInstance = static_cast<std::uint32_t>((triangles - 1) / 32 + 1);
        m_heads.push_back(firstWord);
        m_heads.push_back(wordsPerInstance);
        firstWord += wordsPerInstance * static_cast<std::uint32_t>(mesh.instances.size());
    }
    m_totalWords = firstWord;
}

bool CZKTLOutlineRender::CreateBuffers()
{
    // The bits are zeroed only here; no view resets them, which is how marks add up over all
    // views.
    m_bits.assign(m_totalWords, 0);
    // One band of ids: 1024 columns, 32 rows and 3 words per pixel make 98304 words.
    m_idBand.assign(std::size_t{m_imageSize.width} * kIdBandRows * kIdWordsPerPixel, 0);
    const std::vector<std::uint32_t> zeroSums(kBlockCount * kSumWordsPerBlock, 0);
    const std::vector<std::uint32_t> zeroCounts(kBlockCount, 0);
    const auto bytesOf = [](const std::vector<std::uint32_t>& words) {
        return static_cast<GLsizeiptr>(words.size() * sizeof(std::uint32_t));
    };
    m_sumsBuffer = createStorageBuffer(zeroSums.data(), bytesOf(zeroSums), GL_DYNAMIC_DRAW);
    m_countsBuffer = createStorageBuffer(zeroCounts.data(), bytesOf(zeroCounts), GL_DYNAMIC_DRAW);
    return glGetError() == GL_NO_ERROR;
}

bool CZKTLOutlineRender::CreateFramebuffer()
{
    // An image size that breaks the block and band rules is refused here, and Init then reports it
    // with the framebuffer message.
    if (!isValidImageSize(m_imageSize))
        return false;
    // Unsigned 32-bit channels hold the ids exactly, with no normalizing or rounding on the way to
    // the read-back.
    m_colorTexture = createImageTexture(m_imageSize, GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT);
    m_depthTexture = createImageTexture(m_imageSize, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_FLOAT);
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colorTexture, 0);
    // The depth is a texture rather than a renderbuffer because the block program samples it after
    // the draw.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_depthTexture, 0);
    glReadBuffer(GL_NONE);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The only clear of the ids. Without it, pixels that no view has covered yet would be read
    // back with undefined content and could mark arbitrary triangles.
    if (complete)
        glClearBufferuiv(GL_COLOR, 0, kBackgroundId);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

bool CZKTLOutlineRender::CreatePrograms()
{
    m_shaderLog.clear();
    m_renderProgram = linkProgram({{GL_VERTEX_SHADER, OutlineRenderVertexShader()},
                                   {GL_FRAGMENT_SHADER, OutlineRenderFragmentShader()}},
                                  m_shaderLog);
    // Both programs are built before either is checked, so the log can hold the messages of both.
    m_blockProgram = linkProgram({{GL_COMPUTE_SHADER, OutlineBlockComputeShader(m_imageSize)}}, m_shaderLog);
    if (m_renderProgram == 0 || m_blockProgram == 0)
        return false;
    m_wvpLocation = glGetUniformLocation(m_renderProgram, "wvp");
    m_meshIdLocation = glGetUniformLocation(m_renderProgram, "meshId");
    m_invViewProjLocation = glGetUniformLocation(m_blockProgram, "invViewProjMatrix");
    // Uniform values stay with their program, so those that depend only on the image size are set
    // once. The program must be current while they are set. Depth is read from texture unit 0, the
    // unit ReadBlockStats binds it to.
    glUseProgram(m_blockProgram);
    glUniform1i(glGetUniformLocation(m_blockProgram, "depthImage"), 0);
    glUniform1ui(glGetUniformLocation(m_blockProgram, "iBlockWidth"), blockWidth(m_imageSize));
    glUniform1ui(glGetUniformLocation(m_blockProgram, "iBlockHeight"), blockHeight(m_imageSize));
    glUseProgram(0);
    return true;
}

// Turns one mesh into a vertex array that draws all its instances with a single call. Coordinates
// and matrices are narrowed from double to float here. A mesh without vertices or instances still
// gets a record, which RenderView skips.
void CZKTLOutlineRender::UploadMesh(unsigned meshId, const SZKTLGeoTrangle& mesh)
{
    MeshRecord record;
    record.meshId = meshId;
    record.depthOffsetLevel = mesh.depthOffsetLevel;
    record.instanceCount = static_cast<GLsizei>(mesh.instances.size());

    std::vector<GLfloat> positions;
    std::vector<GLuint> indices;
    // Without vertices the index list stays empty as well: even the degenerate 0, 0, 0 from
    // checkedIndices would fetch a vertex that does not exist.
    if (mesh.trangle != nullptr && !mesh.trangle->positions.empty()) {
        positions.reserve(mesh.trangle->positions.size() * 3);
        for (const CZKIMPosition& p : mesh.trangle->positions) {
            positions.push_back(static_cast<GLfloat>(p.GetX()));
            positions.push_back(static_cast<GLfloat>(p.GetY()));
            positions.push_back(static_cast<GLfloat>(p.GetZ()));
        }
        indices = checkedIndices(*mesh.trangle);
    }
    record.indexCount = static_cast<GLsizei>(indices.size());

    std::vector<GLfloat> matrices;
    matrices.reserve(mesh.instances.size() * 16);
    for (const auto& transf : mesh.instances) {
        const std::array<GLfloat, 16> columns = toGlMatrix(CZKIMMatrix4::Cast(transf));
        matrices.insert(matrices.end(), columns.begin(), columns.end());
    }

    glGenVertexArrays(1, &record.vertexArray);
    glBindVertexArray(record.vertexArray);

    glGenBuffers(1, &record.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, record.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions.size() * sizeof(GLfloat)), positions.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(kPositionAttribute);
    glVertexAttribPointer(kPositionAttribute, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(GLfloat), nullptr);

    glGenBuffers(1, &record.instanceBuffer);
    // glVertexAttribPointer captures the array buffer bound at the time of the call, so this
    // binding must precede the matrix columns and follow the position attribute.
    glBindBuffer(GL_ARRAY_BUFFER, record.instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(matrices.size() * sizeof(GLfloat)), matrices.data(),
                 GL_STATIC_DRAW);
    for (GLuint column = 0; column < 4; ++column) {
        const GLuint attribute = kInstanceMatrixAttribute + column;
        glEnableVertexAttribArray(attribute);
        // Matrices lie 64 bytes apart and their columns start at bytes 0, 16, 32 and 48.
        glVertexAttribPointer(attribute, 4, GL_FLOAT, GL_FALSE, 16 * sizeof(GLfloat),
                              reinterpret_cast<const void*>(column * 4 * sizeof(GLfloat)));
        // A divisor of 1 advances the matrix once per instance instead of once per vertex.
        glVertexAttribDivisor(attribute, 1);
    }

    glGenBuffers(1, &record.indexBuffer);
    // This binding is stored in the vertex array, so it has to happen while the array is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, record.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                 GL_STATIC_DRAW);

    // The vertex array is released first; unbinding the index buffer while it was still bound
    // would remove the indices from it.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_records.push_back(record);
}

// Draws all meshes with the current projection, then marks what stayed in front. The depth image
// is left in place for ReadBlockStats.
void CZKTLOutlineRender::RenderView(const CZKIMMatrix4& view)
{
    // Triangles count as visible from either side, so the winding of the input does not matter.
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    // At equal depth the later draw wins, so of two coinciding surfaces without offset the one
    // with the higher mesh id shows.
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CCW);
    glViewport(0, 0, static_cast<GLsizei>(m_imageSize.width), static_cast<GLsizei>(m_imageSize.height));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
    // Only the depth starts afresh: a pixel that this view leaves keeps the id of
    // an earlier view, read back and marked already, so clearing the ids (a slow
    // fill of three-word pixels on a software renderer) would mark nothing more.
    const GLfloat clearDepth = 1.0f;
    glClearBufferfv(GL_DEPTH, 0, &clearDepth);

    glUseProgram(m_renderProgram);
    const std::array<GLfloat, 16> wvp = toGlMatrix(m_projection * view);
    glUniformMatrix4fv(m_wvpLocation, 1, GL_FALSE, wvp.data());
    for (const MeshRecord& record : m_records) {
        if (record.indexCount == 0 || record.instanceCount == 0)
            continue;
        glUniform1ui(m_meshIdLocation, record.meshId);
        if (record.depthOffsetLevel != 0) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            // A positive level pushes the surface back by its slope times the factor plus one
            // depth unit: level 2 gives the factor 0.25, and a coinciding surface of level 0 then
            // stays in front.
            glPolygonOffset(static_cast<GLfloat>(record.depthOffsetLevel * kDepthOffsetStep), 1.0f);
        }
        glBindVertexArray(record.vertexArray);
        glDrawElementsInstanced(GL_TRIANGLES, record.indexCount, GL_UNSIGNED_INT, nullptr, record.instanceCount);
        // Reset after each mesh so that the next one with level 0 is drawn without an offset.
        glDisable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(0.0f, 0.0f);
    }
    glBindVertexArray(0);
    glUseProgram(0);

    // The ids are read back and marked here, a band of rows at a time: a software
    // renderer's compute pass over every pixel costs far more than the copy and
    // a walk of the image.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    // The framebuffer was created with its read buffer set to none, so the id image has to be
    // selected before reading.
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    const auto width = static_cast<GLsizei>(m_imageSize.width);
    // With 768 rows this makes 24 reads of 32 rows, each overwriting the band after its ids are
    // marked.
    for (std::uint32_t row = 0; row < m_imageSize.height; row += kIdBandRows) {
        glReadPixels(0, static_cast<GLint>(row), width, kIdBandRows, GL_RGB_INTEGER, GL_UNSIGNED_INT,
                     m_idBand.data());
        markVisibleTriangles(m_idBand.data(), m_idBand.size() / kIdWordsPerPixel, m_heads, m_bits);
    }
}

// The compute pass adds up positions and pixel counts per block, and the division into means
// happens here. The matrix must match the latest RenderView call, because its inverse is what
// leads from the stored depth back to world positions.
std::vector<SZKTLOutlineBlockStat> CZKTLOutlineRender::ReadBlockStats(const CZKIMMatrix4& viewProjection)
{
    glUseProgram(m_blockProgram);
    const std::array<GLfloat, 16> inverse = toGlMatrix(viewProjection.Inverse());
    glUniformMatrix4fv(m_invViewProjLocation, 1, GL_FALSE, inverse.data());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_depthTexture);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, kFirstBinding, m_sumsBuffer);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, kSecondBinding, m_countsBuffer);
    // One invocation per pixel column.
    glDispatchCompute(m_imageSize.width / kGroupSize, 1, 1);
    // Makes the shader's writes visible to the buffer mapping that follows; without it the copy
    // could miss some of them.
    glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT | GL_BUFFER_UPDATE_BARRIER_BIT);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);

    const std::vector<std::uint32_t> sums = takeStorageBuffer(m_sumsBuffer, kBlockCount * kSumWordsPerBlock);
    const std::vector<std::uint32_t> counts = takeStorageBuffer(m_countsBuffer, kBlockCount);

    std::vector<SZKTLOutlineBlockStat> stats(kBlockCount);
    for (std::uint32_t block = 0; block < kBlockCount; ++block) {
        SZKTLOutlineBlockStat& stat = stats[block];
        stat.count = counts[block];
        // An empty block keeps its default mean and avoids a division by zero, so callers have to
        // test the count first.
        if (stat.count == 0)
            continue;
        double mean[3] = {0.0, 0.0, 0.0};
        for (std::uint32_t axis = 0; axis < 3; ++axis) {
            const std::uint32_t* words = &sums[block * kSumWordsPerBlock + axis * kSumWordsPerAxis];
            // The low word comes first, the high word second, and together they form a signed
            // 64-bit sum of whole units. The fraction is unsigned and always added: a whole part
            // of -1 with a fraction of 0.75 means -0.25.
            const auto wholeSum = static_cast<std::int64_t>((std::uint64_t{words[1]} << 32) | words[0]);
            const double fractionSum = static_cast<double>(words[2]) / kFractionScale;
            mean[axis] = (static_cast<double>(wholeSum) + fractionSum) / stat.count;
        }
        stat.mean = CZKIMPosition(mean[0], mean[1], mean[2]);
    }
    return stats;
}

// Reads only main memory, so it needs no GL call. Triangle 37 of an instance is bit 5 of its word
// 1, since 37 / 32 = 1 and 37 % 32 = 5.
std::vector<SZKTLVisibleTrangle> CZKTLOutlineRender::ReadVisible() const
{
    std::vector<SZKTLVisibleTrangle> visible;
    // Steps through the heads in map order, the order in which BuildHeadTable wrote them.
    std::size_t head = 0;
    for (const auto& [meshId, mesh] : m_meshes) {
        const std::uint32_t firstWord = m_heads[head];
        const std::uint32_t wordsPerInstance = m_heads[head + 1];
        head += 2;
        const std::size_t triangles = triangleCountOf(mesh);
        for (std::size_t instance = 0; instance < mesh.instances.size(); ++instance) {
            const std::uint32_t* words = m_bits.data() + firstWord + wordsPerInstance * instance;
            for (std::size_t triangle = 0; triangle < triangles; ++triangle) {
                if ((words[triangle / 32] >> (triangle % 32)) & 1u)
                    visible.push_back({static_cast<std::int32_t>(meshId), static_cast<std::int32_t>(triangle),
                                       static_cast<std::int32_t>(instance)});
            }
        }
    }
    return visible;
}

// Needs the context to be alive, which the destructor ensures by calling it before the reset.
void CZKTLOutlineRender::ReleaseGlObjects()
{
    for (MeshRecord& record : m_records) {
        glDeleteBuffers(1, &record.vertexBuffer);
        glDeleteBuffers(1, &record.instanceBuffer);
        glDeleteBuffers(1, &record.indexBuffer);
        glDeleteVertexArrays(1, &record.vertexArray);
    }
    m_records.clear();
    glDeleteProgram(m_renderProgram);
    glDeleteProgram(m_blockProgram);
    glDeleteTextures(1, &m_colorTexture);
    glDeleteTextures(1, &m_depthTexture);
    const GLuint storageBuffers[] = {m_sumsBuffer, m_countsBuffer};
    glDeleteBuffers(2, storageBuffers);
    glDeleteFramebuffers(1, &m_framebuffer);
}

}  // namespace ZKSmartTool

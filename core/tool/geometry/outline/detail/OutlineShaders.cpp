#include "core/tool/geometry/outline/detail/OutlineShaders.h"

#include "core/tool/geometry/outline/detail/OutlineImage.h"

namespace ZKSmartTool {
namespace detail {
namespace {

const char* const kVersion = "#version 430 core\n";

std::string groupLayout()
{
    return "#define GROUP_SIZE " + std::to_string(kGroupSize) + "\n";
}

// The image and block-sum layout the block program shares with the host.
std::string blockLayout(const SZKTLOutlineImageSize& imageSize)
{
    return "#define IMAGE_WIDTH " + std::to_string(imageSize.width) + ".0\n"
           "#define IMAGE_HEIGHT " + std::to_string(imageSize.height) + ".0\n"
           "#define BLOCK_COLUMNS " + std::to_string(kBlockColumns) + "u\n"
           "#define SUM_WORDS_PER_AXIS " + std::to_string(kSumWordsPerAxis) + "u\n"
           "#define SUM_WORDS_PER_BLOCK " + std::to_string(kSumWordsPerBlock) + "u\n"
           "#define FRACTION_SCALE " + std::to_string(static_cast<int>(kFractionScale)) + ".0\n";
}

const char* const kRenderVertexBody = R"(
layout(location = 0) in vec3 vs_position;
layout(location = 1) in mat4 inst_matrix;
uniform mat4 wvp;
flat out int InstanceID;

void main()
{
    gl_Position = wvp * (inst_matrix * vec4(vs_position, 1.0));
    InstanceID = gl_InstanceID;
}
)";

const char* const kRenderFragmentBody = R"(
uniform uint meshId;
flat in int InstanceID;
layout(location = 0) out uvec3 color;

void main()
{
    color = uvec3(meshId + 1u, uint(gl_PrimitiveID) + 1u, uint(InstanceID) + 1u);
}
)";

const char* const kVisibleComputeBody = R"(
layout(local_size_x = GROUP_SIZE, local_size_y = GROUP_SIZE) in;
uniform usampler2D uImage;
layout(std430, binding = 0) readonly buffer HeadBuffer { uint Heads[]; };
layout(std430, binding = 1) buffer BitsBuffer { uint Bits[]; };

void main()
{
    uvec3 id = texelFetch(uImage, ivec2(gl_GlobalInvocationID.xy), 0).rgb;
    if (id.x == 0u)
        return;
    uint mesh = id.x - 1u;
    uint triangle = id.y - 1u;
    uint instance = id.z - 1u;
    uint word = Heads[2u * mesh] + Heads[2u * mesh + 1u] * instance + triangle / 32u;
    uint bit = 1u << (triangle % 32u);
    // Most pixels of a triangle find its bit set already; the atomic is only for the first.
    if ((Bits[word] & bit) == 0u)
        atomicOr(Bits[word], bit);
}
)";

// The integer parts are summed in 64 bits (a low and a high word with carry) so
// that a block of far-away pixels cannot overflow; the fractions stay below 2^31
// per block.
const char* const kBlockComputeBody = R"(
layout(local_size_x = GROUP_SIZE, local_size_y = GROUP_SIZE) in;
uniform sampler2D depthImage;
uniform mat4 invViewProjMatrix;
uniform uint iBlockWidth = 128u;
uniform uint iBlockHeight = 96u;
layout(std430, binding = 0) buffer CameraTargetPos { uint positions[]; };
layout(std430, binding = 1) buffer CameraTargetCnt { uint counts[]; };

void addInt64(uint word, int value)
{
    uint low = uint(value);
    uint before = atomicAdd(positions[word], low);
    uint high = (value < 0 ? 0xFFFFFFFFu : 0u) + (before + low < before ? 1u : 0u);
    if (high != 0u)
        atomicAdd(positions[word + 1u], high);
}

void main()
{
    ivec2 pixel = ivec2(gl_GlobalInvocationID.xy);
    float depth = texelFetch(depthImage, pixel, 0).r;
    if (abs(depth - 1.0) <= 0.000001)
        return;
    uint block = (uint(pixel.y) / iBlockHeight) * BLOCK_COLUMNS + uint(pixel.x) / iBlockWidth;
    atomicAdd(counts[block], 1u);
    vec4 ndc = vec4(2.0 * float(pixel.x) / IMAGE_WIDTH - 1.0, 2.0 * float(pixel.y) / IMAGE_HEIGHT - 1.0,
                    2.0 * depth - 1.0, 1.0);
    vec4 world = invViewProjMatrix * ndc;
    world /= world.w;
    for (uint axis = 0u; axis < 3u; ++axis) {
        float value = world[axis];
        float whole = floor(value);
        uint word = block * SUM_WORDS_PER_BLOCK + axis * SUM_WORDS_PER_AXIS;
        addInt64(word, int(whole));
        atomicAdd(positions[word + 2u], uint((value - whole) * FRACTION_SCALE));
    }
}
)";

}  // namespace

std::string OutlineRenderVertexShader()
{
    return std::string(kVersion) + kRenderVertexBody;
}

std::string OutlineRenderFragmentShader()
{
    return std::string(kVersion) + kRenderFragmentBody;
}

std::string OutlineVisibleComputeShader()
{
    return std::string(kVersion) + groupLayout() + kVisibleComputeBody;
}

std::string OutlineBlockComputeShader(const SZKTLOutlineImageSize& imageSize)
{
    return kVersion + blockLayout(imageSize) + groupLayout() + kBlockComputeBody;
}

}  // namespace detail
}  // namespace ZKSmartTool

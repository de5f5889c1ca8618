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
           "#define BLOCK_ROWS " + std::to_string(kBlockRows) + "u\n"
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

// The integer parts are summed in 64 bits (a low and a high word with carry) so
// that a block of far-away pixels cannot overflow; the fractions stay below 2^31
// per block. Each invocation walks one whole pixel column and sums the pixels of
// each block it crosses in registers, adding one partial sum per block to the
// buffers: the same integer sums as adding every pixel there, with a few atomic
// operations per column. A software renderer runs such a loop far faster than
// one invocation per pixel, and a dispatch of few invocations allocates little.
const char* const kBlockComputeBody = R"(
layout(local_size_x = GROUP_SIZE, local_size_y = 1) in;
uniform sampler2D depthImage;
uniform mat4 invViewProjMatrix;
uniform uint iBlockWidth = 128u;
uniform uint iBlockHeight = 96u;
layout(std430, binding = 0) buffer CameraTargetPos { uint positions[]; };
layout(std430, binding = 1) buffer CameraTargetCnt { uint counts[]; };

uint count = 0u;
uint low[3] = uint[3](0u, 0u, 0u);
uint high[3] = uint[3](0u, 0u, 0u);
uint fraction[3] = uint[3](0u, 0u, 0u);

void addPixel(vec3 world)
{
    ++count;
    for (uint axis = 0u; axis < 3u; ++axis) {
        float value = world[axis];
        float whole = floor(value);
        int integer = int(whole);
        uint part = uint(integer);
        low[axis] += part;
        high[axis] += (integer < 0 ? 0xFFFFFFFFu : 0u) + (low[axis] < part ? 1u : 0u);
        fraction[axis] += uint((value - whole) * FRACTION_SCALE);
    }
}

// Adds the partial sums to the block's entries and starts them again.
void flushTo(uint block)
{
    if (count == 0u)
        return;
    atomicAdd(counts[block], count);
    for (uint axis = 0u; axis < 3u; ++axis) {
        uint word = block * SUM_WORDS_PER_BLOCK + axis * SUM_WORDS_PER_AXIS;
        uint before = atomicAdd(positions[word], low[axis]);
        uint carried = high[axis] + (before + low[axis] < before ? 1u : 0u);
        if (carried != 0u)
            atomicAdd(positions[word + 1u], carried);
        atomicAdd(positions[word + 2u], fraction[axis]);
        low[axis] = 0u;
        high[axis] = 0u;
        fraction[axis] = 0u;
    }
    count = 0u;
}

void main()
{
    uint x = gl_GlobalInvocationID.x;
    uint column = x / iBlockWidth;
    // Block by block, so that no row needs a division to find its block.
    for (uint blockRow = 0u; blockRow < BLOCK_ROWS; ++blockRow) {
        uint firstRow = blockRow * iBlockHeight;
        for (uint y = firstRow; y < firstRow + iBlockHeight; ++y) {
            float depth = texelFetch(depthImage, ivec2(x, y), 0).r;
            if (abs(depth - 1.0) <= 0.000001)
                continue;
            vec4 ndc = vec4(2.0 * float(x) / IMAGE_WIDTH - 1.0, 2.0 * float(y) / IMAGE_HEIGHT - 1.0,
                            2.0 * depth - 1.0, 1.0);
            vec4 world = invViewProjMatrix * ndc;
            addPixel(world.xyz / world.w);
        }
        flushTo(blockRow * BLOCK_COLUMNS + column);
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

std::string OutlineBlockComputeShader(const SZKTLOutlineImageSize& imageSize)
{
    return kVersion + blockLayout(imageSize) + groupLayout() + kBlockComputeBody;
}

}  // namespace detail
}  // namespace ZKSmartTool

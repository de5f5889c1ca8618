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
           "#define FRACTION_SCALE " + std::to_string(static_cast<int>(kFractionScale)) + ".0\n"
           // The most blocks a work group's pixels can fall into, per axis.
           "#define SLOTS_X " + std::to_string((kGroupSize - 1) / blockWidth(imageSize) + 2) + "u\n"
           "#define SLOTS_Y " + std::to_string((kGroupSize - 1) / blockHeight(imageSize) + 2) + "u\n";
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
// per block. Each work group first sums its pixels per block in shared memory
// (a group spans at most SLOTS_X x SLOTS_Y blocks) and then adds one partial sum
// per block to the buffers: the same integer sums as adding every pixel there,
// with a few atomic operations per group in place of a few per pixel.
const char* const kBlockComputeBody = R"(
layout(local_size_x = GROUP_SIZE, local_size_y = GROUP_SIZE) in;
uniform sampler2D depthImage;
uniform mat4 invViewProjMatrix;
uniform uint iBlockWidth = 128u;
uniform uint iBlockHeight = 96u;
layout(std430, binding = 0) buffer CameraTargetPos { uint positions[]; };
layout(std430, binding = 1) buffer CameraTargetCnt { uint counts[]; };

const uint kSlots = SLOTS_X * SLOTS_Y;
const uint kInvocations = GROUP_SIZE * GROUP_SIZE;
shared uint groupCounts[kSlots];
shared uint groupSums[kSlots * SUM_WORDS_PER_BLOCK];

void addInt64ToGroup(uint word, int value)
{
    uint low = uint(value);
    uint before = atomicAdd(groupSums[word], low);
    uint high = (value < 0 ? 0xFFFFFFFFu : 0u) + (before + low < before ? 1u : 0u);
    if (high != 0u)
        atomicAdd(groupSums[word + 1u], high);
}

void addWordsToBuffer(uint word, uint low, uint high)
{
    uint before = atomicAdd(positions[word], low);
    high += before + low < before ? 1u : 0u;
    if (high != 0u)
        atomicAdd(positions[word + 1u], high);
}

void main()
{
    uint local = gl_LocalInvocationIndex;
    for (uint i = local; i < kSlots; i += kInvocations)
        groupCounts[i] = 0u;
    for (uint i = local; i < kSlots * SUM_WORDS_PER_BLOCK; i += kInvocations)
        groupSums[i] = 0u;
    barrier();

    uvec2 blockSize = uvec2(iBlockWidth, iBlockHeight);
    uvec2 firstBlock = (gl_WorkGroupID.xy * GROUP_SIZE) / blockSize;
    ivec2 pixel = ivec2(gl_GlobalInvocationID.xy);
    float depth = texelFetch(depthImage, pixel, 0).r;
    if (!(abs(depth - 1.0) <= 0.000001)) {
        uvec2 offset = uvec2(pixel) / blockSize - firstBlock;
        uint slot = offset.y * SLOTS_X + offset.x;
        atomicAdd(groupCounts[slot], 1u);
        vec4 ndc = vec4(2.0 * float(pixel.x) / IMAGE_WIDTH - 1.0, 2.0 * float(pixel.y) / IMAGE_HEIGHT - 1.0,
                        2.0 * depth - 1.0, 1.0);
        vec4 world = invViewProjMatrix * ndc;
        world /= world.w;
        for (uint axis = 0u; axis < 3u; ++axis) {
            float value = world[axis];
            float whole = floor(value);
            uint word = slot * SUM_WORDS_PER_BLOCK + axis * SUM_WORDS_PER_AXIS;
            addInt64ToGroup(word, int(whole));
            atomicAdd(groupSums[word + 2u], uint((value - whole) * FRACTION_SCALE));
        }
    }
    barrier();

    for (uint slot = local; slot < kSlots; slot += kInvocations) {
        uint count = groupCounts[slot];
        if (count == 0u)
            continue;
        uvec2 blockXY = firstBlock + uvec2(slot % SLOTS_X, slot / SLOTS_X);
        uint block = blockXY.y * BLOCK_COLUMNS + blockXY.x;
        atomicAdd(counts[block], count);
        for (uint axis = 0u; axis < 3u; ++axis) {
            uint from = slot * SUM_WORDS_PER_BLOCK + axis * SUM_WORDS_PER_AXIS;
            uint word = block * SUM_WORDS_PER_BLOCK + axis * SUM_WORDS_PER_AXIS;
            addWordsToBuffer(word, groupSums[from], groupSums[from + 1u]);
            atomicAdd(positions[word + 2u], groupSums[from + 2u]);
        }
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

// Accessor views, primitive flattening and node transforms.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tool/formats/gltf/glTFAccessorView.h"
#include "core/tool/formats/gltf/tests/glTFTestFolder.h"
#include "core/tool/formats/scene/glTFFlatten.h"

using namespace ygltf;

namespace {

// Copies the values as they lie in memory, so the bytes come out in the host's order and T must be
// trivially copyable. Three floats give 12 bytes. T is written out in the calls because it sets
// the width of a component.
template <typename T>
std::string bytesOf(const std::vector<T>& values) {
    std::string bytes(values.size() * sizeof(T), '\0');
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// Each accessor gets its own buffer and view holding exactly its bytes.
class AccessorDocument {
public:
    AccessorDocument() : m_document(DocumentWithBuffer(-1, "")) {}

    // Appends a buffer, a view over all of it and an accessor on that view, and returns the
    // accessor's index. Count, stride and types are stored without being compared with the bytes,
    // so a test can describe an accessor that overruns its buffer.
    int Add(const std::string& bytes, glTFAccessorComponentType componentType, glTFAccessorType type, int count,
            bool normalized = false, int byteStride = 0) {
        auto buffer = std::make_unique<glTFBuffer>();
        buffer->byteLength = static_cast<int>(bytes.size());
        buffer->data = Bytes(bytes);
        m_document->buffers.push_back(std::move(buffer));
        auto view = std::make_unique<glTFBufferView>();
        view->buffer = static_cast<int>(m_document->buffers.size()) - 1;
        view->byteLength = static_cast<int>(bytes.size());
        view->byteStride = byteStride;
        m_document->bufferViews.push_back(std::move(view));
        auto accessor = std::make_unique<glTFAccessor>();
        accessor->bufferView = static_cast<int>(m_document->bufferViews.size()) - 1;
        accessor->componentType = componentType;
        accessor->type = type;
        accessor->count = count;
        accessor->normalized = normalized;
        m_document->accessors.push_back(std::move(accessor));
        return static_cast<int>(m_document->accessors.size()) - 1;
    }

    Result<glTFAccessorView> Open(int accessor) const {
        return glTFAccessorView::Open(*m_document, *m_document->accessors[accessor]);
    }
    // Takes the value without testing the result, so it fits only accessors whose view and buffer
    // indices can be looked up. One that merely overruns its buffer still opens and shows the
    // problem through valid().
    glTFAccessorView View(int accessor) const { return Open(accessor).value(); }
    glTF& Document() { return *m_document; }

private:
    std::unique_ptr<glTF> m_document;
};

}  // namespace

// Reads one scalar per case as a float and as an integer. The normalized flag affects only the
// float reading: byte 127 gives 1.0 but is still 127 as an integer.
TEST(glTFAccessorView, ConvertsEveryComponentType) {
    using Type = glTFAccessorComponentType;
    struct Case {
        const char* name;
        std::string bytes;
        Type type;
        bool normalized;
        float asFloat;
        std::int32_t asInt;
    };
    // Normalized signed values are clamped at the bottom: -128 / 127 is about -1.008 and becomes
    // -1. The unsigned int 2147483647 is expected to give 1, so its divisor is not the type's full
    // maximum, which would give about 0.5. Float components ignore the flag. Integer readings drop
    // the fraction toward zero, so -2.7 gives -2, and 1e20 is held at 2147483647.
    const Case cases[] = {
        {"byte -128 normalized", bytesOf<std::int8_t>({-128}), Type::Byte, true, -1.0f, -128},
        {"byte 127 normalized", bytesOf<std::int8_t>({127}), Type::Byte, true, 1.0f, 127},
        {"unsigned byte 255 normalized", bytesOf<std::uint8_t>({255}), Type::UnsignedByte, true, 1.0f, 255},
        {"unsigned byte 0 normalized", bytesOf<std::uint8_t>({0}), Type::UnsignedByte, true, 0.0f, 0},
        {"unsigned byte 200", bytesOf<std::uint8_t>({200}), Type::UnsignedByte, false, 200.0f, 200},
        {"short -32768 normalized", bytesOf<std::int16_t>({-32768}), Type::Short, true, -1.0f, -32768},
        {"short -300", bytesOf<std::int16_t>({-300}), Type::Short, false, -300.0f, -300},
        {"unsigned short 65535 normalized", bytesOf<std::uint16_t>({65535}), Type::UnsignedShort, true, 1.0f, 65535},
        {"unsigned int 2147483647 normalized", bytesOf<std::uint32_t>({2147483647u}), Type::UnsignedInt, true, 1.0f,
         2147483647},
        {"unsigned int keeps its bits", bytesOf<std::uint32_t>({0xFFFFFFFFu}), Type::UnsignedInt, false, 4294967295.0f,
         -1},
        {"float 2.7", bytesOf<float>({2.7f}), Type::Float, true, 2.7f, 2},
        {"float -2.7", bytesOf<float>({-2.7f}), Type::Float, false, -2.7f, -2},
        {"float beyond the integer range", bytesOf<float>({1e20f}), Type::Float, false, 1e20f, 2147483647},
        {"signed int has no reading", bytesOf<std::int32_t>({5}), static_cast<Type>(5124), false, 0.0f, 0},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        AccessorDocument document;
        const glTFAccessorView view =
            document.View(document.Add(entry.bytes, entry.type, glTFAccessorType::Scalar, 1, entry.normalized));
        EXPECT_FLOAT_EQ(view.GetFloat(0, 0), entry.asFloat);
        EXPECT_EQ(view.GetInt(0, 0), entry.asInt);
    }

    // No component type: nothing to read.
    AccessorDocument unset;
    const glTFAccessorView view =
        unset.View(unset.Add(bytesOf<float>({1}), Type::NotSet, glTFAccessorType::Scalar, 1));
    EXPECT_FALSE(view.valid());
    EXPECT_EQ(view.GetFloat(0, 0), 0.0f);
    EXPECT_EQ(view.GetInt(0, 0), 0);
}

TEST(glTFAccessorView, AddressesElementsByStrideAndClampsComponents) {
    AccessorDocument document;
    const glTFAccessorView packed = document.View(
        document.Add(bytesOf<float>({1, 2, 3, 4, 5, 6}), glTFAccessorComponentType::Float, glTFAccessorType::Vec3, 2));
    // A byteStride of 0 means tightly packed, so three 4-byte floats give 12.
    EXPECT_EQ(packed.stride(), 12);
    EXPECT_EQ(packed.components(), 3);
    EXPECT_TRUE(packed.valid());
    // Component 5 of a Vec3 is clamped to 2 and component -1 to 0. Element 1 is {4, 5, 6}, so the
    // reads give 6 and 4.
    EXPECT_EQ(packed.GetFloat(1, 5), 6.0f);
    EXPECT_EQ(packed.GetFloat(1, -1), 4.0f);

    // The second attribute of an interleaved pair: its last element ends with the buffer.
    const int interleaved = document.Add(bytesOf<float>({0, 0, 0, 1, 2, 3, 0, 0, 0, 4, 5, 6}),
                                         glTFAccessorComponentType::Float, glTFAccessorType::Vec3, 2, false, 24);
    // Element 1 starts at 12 + 24 = 36 and its 12 bytes end at 48, the buffer's size. A bounds
    // test that charged a full stride for the last element would want 12 + 2 * 24 = 60 bytes and
    // turn this view down.
    document.Document().accessors[interleaved]->byteOffset = 12;
    const glTFAccessorView view = document.View(interleaved);
    EXPECT_TRUE(view.valid());
    EXPECT_EQ(view.stride(), 24);
    EXPECT_EQ(view.GetFloat(1, 2), 6.0f);
}

// The first four accessors open successfully and show their problem through valid(). Open itself
// fails only in the last part, where an index points past the end of a list.
TEST(glTFAccessorView, ViewsBeyondTheirBufferAreNotValidAndReadZero) {
    AccessorDocument document;
    const std::string bytes = bytesOf<float>({1, 2, 3});
    // A million elements of 12 bytes are claimed from a 12-byte buffer. Element 0 would fit and
    // starts with 1, but an invalid view reads zero there too.
    const int tooMany = document.Add(bytes, glTFAccessorComponentType::Float, glTFAccessorType::Vec3, 1000000);
    const int negativeOffset = document.Add(bytes, glTFAccessorComponentType::Float, glTFAccessorType::Vec3, 1);
    document.Document().accessors[negativeOffset]->byteOffset = -4;
    const int negativeStride = document.Add(bytes, glTFAccessorComponentType::Float, glTFAccessorType::Scalar, 2,
                                            false, -4);
    const int noView = document.Add(bytes, glTFAccessorComponentType::Float, glTFAccessorType::Vec3, 1);
    // An index of -1 stands for no buffer view and gives an invalid view, not a failed Open; the
    // 99 set later does fail.
    document.Document().accessors[noView]->bufferView = -1;
    for (const int accessor : {tooMany, negativeOffset, negativeStride, noView}) {
        SCOPED_TRACE(accessor);
        const glTFAccessorView view = document.View(accessor);
        EXPECT_FALSE(view.valid());
        EXPECT_EQ(view.GetFloat(0, 0), 0.0f);
    }
    document.Document().accessors[noView]->bufferView = 99;
    const Result<glTFAccessorView> beyondViews = document.Open(noView);
    EXPECT_FALSE(beyondViews);
    EXPECT_EQ(beyondViews.reason(), "invalid vector<T> subscript");
    document.Document().accessors[noView]->bufferView = 0;
    document.Document().bufferViews[0]->buffer = 99;
    const Result<glTFAccessorView> beyondBuffers = document.Open(noView);
    EXPECT_FALSE(beyondBuffers);
    EXPECT_EQ(beyondBuffers.reason(), "invalid vector<T> subscript");
}

TEST(glTFFlatten, BuildsTheIndexListsOfEveryMode) {
    using Mode = glTFMeshPrimitiveMode;
    using Points = std::vector<std::int32_t>;
    using Lines = std::vector<SceneLine>;
    using Triangles = std::vector<SceneTriangle>;
    // In a strip each odd triangle swaps its last two corners to keep the winding: vertices 1, 2,
    // 3 give {1, 3, 2}, and the indices 4, 3, 2, 1 give {3, 1, 2} as the second triangle. Leftover
    // vertices are dropped, so five vertices make one triangle or two lines. NotSet behaves as
    // Points, and the unknown mode 7 succeeds with empty lists.
    struct Case {
        Mode mode;
        bool indexed;
        Points points;
        Lines lines;
        Triangles triangles;
        // The mode expected afterwards. The scene starts at 9, so 9 means that flattening left it
        // alone; in this table only Lines sets it, to 1.
        int sceneMode;
    };
    // Five positions; indices 4, 3, 2, 1.
    const Case cases[] = {
        {Mode::NotSet, false, {0, 1, 2, 3, 4}, {}, {}, 9},
        {Mode::Points, false, {0, 1, 2, 3, 4}, {}, {}, 9},
        {Mode::Lines, false, {}, {{0, 1}, {2, 3}}, {}, 1},
        {Mode::LineLoop, false, {}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}}, {}, 9},
        {Mode::LineStrip, false, {}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, {}, 9},
        {Mode::Triangles, false, {}, {}, {{0, 1, 2}}, 9},
        {Mode::TriangleStrip, false, {}, {}, {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}}, 9},
        {Mode::TriangleFan, false, {}, {}, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}, 9},
        {static_cast<Mode>(7), false, {}, {}, {}, 9},
        {Mode::Points, true, {4, 3, 2, 1}, {}, {}, 9},
        {Mode::Lines, true, {}, {{4, 3}, {2, 1}}, {}, 1},
        {Mode::LineLoop, true, {}, {{4, 3}, {3, 2}, {2, 1}, {1, 4}}, {}, 9},
        {Mode::LineStrip, true, {}, {{4, 3}, {3, 2}, {2, 1}}, {}, 9},
        {Mode::Triangles, true, {}, {}, {{4, 3, 2}}, 9},
        {Mode::TriangleStrip, true, {}, {}, {{4, 3, 2}, {3, 1, 2}}, 9},
        {Mode::TriangleFan, true, {}, {}, {{4, 3, 2}, {4, 2, 1}}, 9},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(entry.mode)) + (entry.indexed ? " indexed" : ""));
        AccessorDocument document;
        glTFMeshPrimitive primitive;
        primitive.mode = entry.mode;
        primitive.attributes["POSITION"] = document.Add(bytesOf<float>(std::vector<float>(15, 1.0f)),
                                                        glTFAccessorComponentType::Float, glTFAccessorType::Vec3, 5);
        // The indices run backwards, so lists built from vertex numbers instead of index values
        // would not match.
        if (entry.indexed) {
            primitive.indices = document.Add(bytesOf<std::uint16_t>({4, 3, 2, 1}),
                                             glTFAccessorComponentType::UnsignedShort, glTFAccessorType::Scalar, 4);
        }
        ScenePrimitive scene;
        scene.mode = 9;
        EXPECT_TRUE(FlattenPrimitive(document.Document(), primitive, scene));
        EXPECT_EQ(scene.positions.size(), 5u);
        EXPECT_EQ(scene.points, entry.points);
        EXPECT_EQ(scene.lines, entry.lines);
        EXPECT_EQ(scene.triangles, entry.triangles);
        EXPECT_EQ(scene.mode, entry.sceneMode);
    }
}

// The strip has neither positions nor indices, and the fan has one index too few for a triangle.
// Both still count as success.
TEST(glTFFlatten, TooFewVerticesGiveNothing) {
    AccessorDocument document;
    glTFMeshPrimitive strip;
    strip.mode = glTFMeshPrimitiveMode::LineStrip;
    ScenePrimitive scene;
    EXPECT_TRUE(FlattenPrimitive(document.Document(), strip, scene));
    EXPECT_TRUE(scene.lines.empty());

    glTFMeshPrimitive fan;
    fan.mode = glTFMeshPrimitiveMode::TriangleFan;
    fan.indices = document.Add(bytesOf<std::uint8_t>({0, 1}), glTFAccessorComponentType::UnsignedByte,
                               glTFAccessorType::Scalar, 2);
    EXPECT_TRUE(FlattenPrimitive(document.Document(), fan, scene));
    EXPECT_TRUE(scene.triangles.empty());

    glTFMeshPrimitive triangles;
    // Seven positions give two whole triangles, and the seventh is dropped. The scene is reused,
    // but the earlier calls added no positions, so the indices start at 0.
    triangles.attributes["POSITION"] = document.Add(bytesOf<float>(std::vector<float>(21, 0.0f)),
                                                    glTFAccessorComponentType::Float, glTFAccessorType::Vec3, 7);
    EXPECT_TRUE(FlattenPrimitive(document.Document(), triangles, scene));
    EXPECT_EQ(scene.triangles, (std::vector<SceneTriangle>{{0, 1, 2}, {3, 4, 5}}));
    // A triangle list leaves the mode as it was, as the 9 in the table above shows, so 4 is the
    // value a new ScenePrimitive starts with.
    EXPECT_EQ(scene.mode, 4);
}

// With three positions the usable indices are 0 to 2. An element with one bad index is dropped
// whole, and the grouping of the others does not shift.
TEST(glTFFlatten, IndicesPastThePositionsAreLeftOut) {
    using Mode = glTFMeshPrimitiveMode;
    AccessorDocument document;
    // 0xFFFFFFFF reads as -1.
    const int indices = document.Add(bytesOf<std::uint32_t>({0, 1, 2, 0, 1, 3, 2, 0xFFFFFFFF, 1, 2, 1, 0}),
                                     glTFAccessorComponentType::UnsignedInt, glTFAccessorType::Scalar, 12);
    const int threePositions = document.Add(bytesOf<float>(std::vector<float>(9, 0.0f)),
                                            glTFAccessorComponentType::Float, glTFAccessorType::Vec3, 3);
    // A POSITION accessor beyond its buffer is not valid and gives no positions.
    const int invalidPositions = document.Add(bytesOf<float>({0, 0, 0}), glTFAccessorComponentType::Float,
                                              glTFAccessorType::Vec3, 3);

    glTFMeshPrimitive primitive;
    primitive.indices = indices;
    primitive.attributes["POSITION"] = threePositions;
    ScenePrimitive triangles;
    EXPECT_TRUE(FlattenPrimitive(document.Document(), primitive, triangles));
    // The groups are {0, 1, 2}, {0, 1, 3}, {2, -1, 1} and {2, 1, 0}. The second has an index equal
    // to the position count and the third a negative one, so the first and last remain.
    EXPECT_EQ(triangles.triangles, (std::vector<SceneTriangle>{{0, 1, 2}, {2, 1, 0}}));

    primitive.mode = Mode::Lines;
    ScenePrimitive lines;
    EXPECT_TRUE(FlattenPrimitive(document.Document(), primitive, lines));
    EXPECT_EQ(lines.lines, (std::vector<SceneLine>{{0, 1}, {2, 0}, {1, 2}, {1, 0}}));

    primitive.mode = Mode::Points;
    ScenePrimitive points;
    EXPECT_TRUE(FlattenPrimitive(document.Document(), primitive, points));
    EXPECT_EQ(points.points, (std::vector<std::int32_t>{0, 1, 2, 0, 1, 2, 1, 2, 1, 0}));

    primitive.mode = Mode::Triangles;
    // Three Vec3 positions need 36 bytes and this buffer has 12. No position is added, so every
    // index is out of range, and the call still succeeds.
    primitive.attributes["POSITION"] = invalidPositions;
    ScenePrimitive none;
    EXPECT_TRUE(FlattenPrimitive(document.Document(), primitive, none));
    EXPECT_TRUE(none.positions.empty());
    EXPECT_TRUE(none.triangles.empty());
}

TEST(glTFFlatten, ReadsEachAttributeIntoItsList) {
    using Type = glTFAccessorComponentType;
    AccessorDocument document;
    glTFMeshPrimitive primitive;
    primitive.mode = glTFMeshPrimitiveMode::Points;
    // POSITION is a Vec2, so z is filled with 0. The third component of TEXCOORD_0, 9, is cut off.
    // COLOR_0 has no alpha and gets 1, while TANGENT has no fourth component and gets 0.
    // _MATERIALID loses its fraction, 3.9 to 3. The index -1 is skipped without an error, where
    // the 99 at the end of the test fails.
    primitive.attributes = {
        {"POSITION", document.Add(bytesOf<float>({1, 2}), Type::Float, glTFAccessorType::Vec2, 1)},
        {"NORMAL", document.Add(bytesOf<float>({0, 0, 1}), Type::Float, glTFAccessorType::Vec3, 1)},
        {"TEXCOORD_0", document.Add(bytesOf<float>({0.5f, 0.25f, 9}), Type::Float, glTFAccessorType::Vec3, 1)},
        {"TEXCOORD_1", document.Add(bytesOf<float>({0.75f, 1}), Type::Float, glTFAccessorType::Vec2, 1)},
        {"COLOR_0", document.Add(bytesOf<std::uint8_t>({255, 0, 255}), Type::UnsignedByte, glTFAccessorType::Vec3, 1,
                                 true)},
        {"TANGENT", document.Add(bytesOf<float>({1, 0, 0}), Type::Float, glTFAccessorType::Vec3, 1)},
        {"WEIGHTS_0", document.Add(bytesOf<float>({0.5f, 0.5f, 0, 0}), Type::Float, glTFAccessorType::Vec4, 1)},
        {"JOINTS_0", document.Add(bytesOf<std::uint8_t>({3, 4, 5, 6}), Type::UnsignedByte, glTFAccessorType::Vec4, 1)},
        {"RADIUS", document.Add(bytesOf<float>({2.5f}), Type::Float, glTFAccessorType::Scalar, 1)},
        {"_BATCHID", document.Add(bytesOf<std::uint16_t>({7}), Type::UnsignedShort, glTFAccessorType::Scalar, 1)},
        {"_MATERIALID", document.Add(bytesOf<float>({3.9f}), Type::Float, glTFAccessorType::Scalar, 1)},
        {"_UNKNOWN", document.Add(bytesOf<float>({1}), Type::Float, glTFAccessorType::Scalar, 1)},
        {"COLOR", -1},
        {"TEXCOORD", document.Add(bytesOf<float>({1}), Type::Float, glTFAccessorType::Vec2, 1000)},
    };
    ScenePrimitive scene;
    // A position already present shows that flattening appends to the lists and does not clear
    // them.
    scene.positions.push_back({9, 9, 9});
    EXPECT_TRUE(FlattenPrimitive(document.Document(), primitive, scene));
    EXPECT_EQ(scene.positions, (std::vector<SceneVec3>{{9, 9, 9}, {1, 2, 0}}));
    EXPECT_EQ(scene.normals, (std::vector<SceneVec3>{{0, 0, 1}}));
    EXPECT_EQ(scene.texcoords, (std::vector<SceneVec2>{{0.5f, 0.25f}})) << "an invalid TEXCOORD view adds nothing";
    EXPECT_EQ(scene.texcoords1, (std::vector<SceneVec2>{{0.75f, 1}}));
    EXPECT_EQ(scene.colors, (std::vector<SceneVec4>{{1, 0, 1, 1}}));
    EXPECT_EQ(scene.tangents, (std::vector<SceneVec4>{{1, 0, 0, 0}}));
    EXPECT_EQ(scene.skinWeights, (std::vector<SceneVec4>{{0.5f, 0.5f, 0, 0}}));
    EXPECT_EQ(scene.skinJoints, (std::vector<SceneJoints>{{3, 4, 5, 6}}));
    EXPECT_EQ(scene.radius, (std::vector<float>{2.5f}));
    EXPECT_EQ(scene.batchIds, (std::vector<float>{7}));
    EXPECT_EQ(scene.materialIds, (std::vector<float>{3}));
    // With two positions in the scene, a primitive without indices emits points for both,
    // including the one it did not add.
    EXPECT_EQ(scene.points, (std::vector<std::int32_t>{0, 1})) << "n counts the positions held before";

    primitive.attributes = {{"POSITION", 99}};
    const Status beyond = FlattenPrimitive(document.Document(), primitive, scene);
    EXPECT_FALSE(beyond);
    EXPECT_EQ(beyond.reason(), "invalid vector<T> subscript");
}

// The matrices are column-major, with the translation in elements 12 to 14. The result is
// translation * rotation * scale * matrix, so the node's own matrix acts on a point before the
// other three.
TEST(glTFNodeTransform, ComposesTranslationRotationScaleAndMatrix) {
    glTFNode scaled;
    scaled.translation = {1, 2, 3};
    scaled.scale = {2, 2, 2};
    EXPECT_EQ(GetNodeTransform(scaled), (SceneMatrix{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1}));

    // The matrix applies first: p + (10, 0, 0), then doubled, then moved.
    scaled.matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    // For the origin, x becomes (0 + 10) * 2 + 1 = 21. With the matrix applied last it would be 0
    // * 2 + 1 + 10 = 11.
    EXPECT_EQ(GetNodeTransform(scaled), (SceneMatrix{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 21, 2, 3, 1}));

    glTFNode turned;
    // A quarter turn about z: 0.70710678 is the sine and cosine of 45 degrees, half the angle. The
    // x axis goes to y, so the first column is (0, 1, 0).
    turned.rotation = {0, 0, 0.70710678f, 0.70710678f};
    const SceneMatrix matrix = GetNodeTransform(turned);
    const SceneMatrix expected{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The rotation is held in single precision, so the zeros and ones come out only approximately.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(matrix[i], expected[i], 1e-6) << i;
}

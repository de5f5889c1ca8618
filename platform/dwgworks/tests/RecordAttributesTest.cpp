// The pseudo-component attributes of elements: handle, layer, colour, text
// attributes; visibility and order.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/dwgworks/tests/DwgTestDrawing.h"

namespace {

using Json = nlohmann::json;
constexpr double attrPi = 3.14159265358979323846;

// A unit LINE along x that names no layer or colour of its own. The update overwrites keys that
// are already there, so a test can add properties or replace an end point through extra.
Json line(const Json& extra = Json::object())
{
    Json entity = {{"type", "LINE"}, {"startPoint", xyz(0, 0, 0)}, {"endPoint", xyz(1, 0, 0)}};
    entity.update(extra);
    return entity;
}

// Places a block by name at the origin with unit scale, so the block's coordinates reach the world
// unchanged. Handle, layer and colour come in through extra.
Json insert(const std::string& block, const Json& extra = Json::object())
{
    Json entity = {{"type", "INSERT"}, {"name", block}, {"insertionPoint", xyz(0, 0, 0)}, {"xScale", 1},
                   {"yScale", 1}, {"zScale", 1}};
    entity.update(extra);
    return entity;
}

// Nine lines and one nested reference give eleven elements, because OUTER contributes its own line
// and the one inside INNER. The expected colours follow drawing order, with the block content
// last.
TEST(Attributes, ColoursByLayerBlockIndexAndTrueColour)
{
    DwgTestDrawing drawing;
    drawing.Layer("0", 7).Layer("WALL", 1).TrueColorLayer("GLASS", 0x102030);
    // Index 0 takes the colour of the enclosing reference. INNER's line has 0 and sits in a
    // reference that also has 0, so the colour must pass through two levels up to index 5 on the
    // model space reference, giving 0,0,255 for both lines.
    drawing.Block("INNER").Entity(line({{"colorIndex", 0}}));
    drawing.Block("OUTER").Entity(line({{"colorIndex", 0}})).Entity(insert("INNER", {{"colorIndex", 0}}));
    drawing.ModelSpace()
        .Entity(line({{"layer", "WALL"}}))
        .Entity(line({{"layer", "GLASS"}}))
        .Entity(line({{"colorIndex", 1}}))
        .Entity(line({{"colorIndex", 7}}))
        .Entity(line({{"colorIndex", 250}}))
        .Entity(line({{"colorIndex", 50}}))
        .Entity(line({{"color", 0xFF8000}, {"colorIndex", 256}}))
        .Entity(line({{"colorIndex", 3}, {"transparency", 128}, {"transparencyType", 3}}))
        .Entity(line({{"colorIndex", 0}}))
        .Entity(insert("OUTER", {{"colorIndex", 5}}));
    BuiltElements elements(drawing.Records());
    ASSERT_TRUE(elements.ok) << elements.reason;
    // The layer colour 0x102030 splits into bytes 16, 32 and 48. An explicit colour wins over
    // index 256, a transparency adds a fourth number, and index 0 directly in model space comes
    // out white.
    const std::vector<std::wstring> expected = {
        L"255,0,0", L"16,32,48", L"255,0,0", L"255,255,255", L"51,51,51", L"255,255,0", L"255,128,0",
        L"0,255,0,128", L"255,255,255", L"0,0,255", L"0,0,255"};
    // The loop indexes both lists by the same i, so a differing count has to end the test here.
    ASSERT_EQ(elements.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(attribute(elements[i], L"PSEUDO_COM_GeoColor"), expected[i]) << "element " << i;
}

// Content on layer 0 takes the layer of the reference, also through a nested reference that is
// itself on layer 0: C's line ends on WALL by way of B. Content with a layer of its own, such as
// DOOR, keeps it.
TEST(Attributes, LayerZeroContentTakesItsReferencesLayer)
{
    DwgTestDrawing drawing;
    drawing.Layer("0", 7).Layer("WALL", 1).Layer("DOOR", 2);
    drawing.Block("B").Entity(line()).Entity(line({{"layer", "DOOR"}})).Entity(insert("C"));
    // C is added after B has already referred to it, so references must resolve whatever the order
    // of the blocks.
    drawing.Block("C").Entity(line());
    drawing.ModelSpace().Entity(insert("B", {{"layer", "WALL"}})).Entity(line());
    BuiltElements elements(drawing.Records());
    ASSERT_TRUE(elements.ok) << elements.reason;
    const std::vector<std::wstring> layers = {L"WALL", L"DOOR", L"WALL", L"0"};
    ASSERT_EQ(elements.size(), layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
        EXPECT_EQ(attribute(elements[i], L"PSEUDO_COM_GeoLayer"), layers[i]) << i;
        // The colour follows the resolved layer and not the stored one: WALL gives red for
        // elements 0 and 2, DOOR yellow, and layer 0 white.
        EXPECT_EQ(attribute(elements[i], L"PSEUDO_COM_GeoColor"), i == 1 ? L"255,255,0" : i == 3 ? L"255,255,255" : L"255,0,0");
    }
}

TEST(Attributes, InvisibleEntitiesAndHiddenLayersGiveNothing)
{
    DwgTestDrawing drawing;
    drawing.Layer("OFF", 1, true).Layer("FROZEN", 2, false, true).Layer("ON", 3);
    drawing.Block("B").Entity(line()).Entity(line({{"layer", "ON"}}));
    drawing.ModelSpace()
        .Entity(line({{"layer", "OFF"}}))
        .Entity(line({{"layer", "FROZEN"}}))
        .Entity(line({{"isVisible", false}}))
        .Entity(insert("B", {{"layer", "OFF"}}))
        .Entity(insert("B", {{"layer", "FROZEN"}}))
        .Entity(line({{"handle", "AA"}}));
    // Hidden entities are left out without making the build fail, so ok stays true although four
    // of the six model space entities give nothing.
    BuiltElements elements(drawing.Records());
    ASSERT_TRUE(elements.ok) << elements.reason;
    // The reference on an off layer hides its layer-0 content only.
    ASSERT_EQ(elements.size(), 2u);
    // This is B's line on layer ON, reached through the reference on the off layer. The same line
    // under the frozen reference must not appear, or the count would be 3.
    EXPECT_EQ(attribute(elements[0], L"PSEUDO_COM_GeoLayer"), L"ON");
    EXPECT_EQ(attribute(elements[1], L"PSEUDO_COM_GeoHandle"), L"AA");
}

// Elements made from a block carry the handle of the outermost reference, so b1, b2, c1 and a1 do
// not show up. Handles are written in upper case: 2f becomes 2F.
TEST(Attributes, ExpandedContentCarriesTheModelSpaceHandleInDepthFirstOrder)
{
    DwgTestDrawing drawing;
    drawing.Block("B").Entity(line({{"handle", "b1"}})).Entity(insert("C", {{"handle", "b2"}}));
    drawing.Block("C").Entity(line({{"handle", "c1"}}));
    Json reference = insert("B", {{"handle", "2f"}});
    // The attributes hang on the reference and not on the block. The one with flags 1 is invisible
    // and gives no element, which leaves three elements under 2F: two lines and one text.
    reference["attribs"] = {{{"type", "ATTRIB"}, {"handle", "a1"}, {"layer", "0"}, {"colorIndex", 256},
                             {"isVisible", true}, {"text", "TAG VALUE"}, {"startPoint", {{"x", 0}, {"y", 0}}},
                             {"textHeight", 1}},
                            {{"type", "ATTRIB"}, {"handle", "a2"}, {"flags", 1}, {"text", "hidden"}}};
    drawing.ModelSpace().Entity(line({{"handle", "1a"}})).Entity(reference).Entity(line({{"handle", "30"}}));
    BuiltElements elements(drawing.Records());
    ASSERT_TRUE(elements.ok) << elements.reason;
    const std::vector<std::wstring> handles = {L"1A", L"2F", L"2F", L"2F", L"30"};
    ASSERT_EQ(elements.size(), handles.size());
    for (std::size_t i = 0; i < handles.size(); ++i)
        EXPECT_EQ(attribute(elements[i], L"PSEUDO_COM_GeoHandle"), handles[i]) << i;
    EXPECT_EQ(elements[3].GetType(), DwgTextElementType) << "attributes after the block's content";
    EXPECT_STREQ(static_cast<CDwgTextElement&>(elements[3]).GetText(), L"TAG VALUE");
}

TEST(Attributes, TextsCarryRotationMirrorWidthAndTrueTypeFont)
{
    DwgTestDrawing drawing;
    drawing.Style("Standard", "txt").Style("Song", "SimSun.TTC");
    // Control codes such as %%u and non-ASCII characters must come through in the text unchanged.
    // The start point has no z, so the height of the insertion point can only come from the
    // elevation.
    const Json mirrored = {{"type", "TEXT"}, {"text", "%%u中文 ok"}, {"startPoint", {{"x", 1}, {"y", 2}}},
                           {"elevation", 7.5}, {"textHeight", 2.5}, {"rotation", attrPi / 6}, {"xScale", 0.8},
                           {"generationFlag", 2}, {"styleName", "Standard"}};
    const Json upsideDown = {{"type", "TEXT"}, {"text", "x"}, {"textHeight", 1}, {"generationFlag", 4},
                             {"styleName", "Song"}, {"xScale", 0}};
    BuiltElements elements(drawing.Entity(mirrored).Entity(upsideDown).Records());
    ASSERT_TRUE(elements.ok) << elements.reason;
    ASSERT_EQ(elements.size(), 2u);
    auto& text = static_cast<CDwgTextElement&>(elements[0]);
    ASSERT_EQ(text.GetType(), DwgTextElementType);
    EXPECT_STREQ(text.GetText(), L"%%u中文 ok");
    EXPECT_EQ(text.GetHeight(), 2.5);
    double at[3];
    // GetInsertPoint fills the caller's array and returns that same pointer.
    EXPECT_EQ(text.GetInsertPoint(at), at);
    EXPECT_EQ(at[2], 7.5);
    EXPECT_EQ(attribute(text, L"PSEUDO_COM_RotationAngle"), L"0.52359877559829882");
    EXPECT_EQ(std::stod(attribute(text, L"PSEUDO_COM_RotationAngle")), attrPi / 6) << "17 digits round-trip";
    // Generation flag 2 sets MirrorX and flag 4 sets MirrorY; each of the two texts sets one of
    // them.
    EXPECT_EQ(attribute(text, L"PSEUDO_COM_MirrorX"), L"1");
    EXPECT_EQ(attribute(text, L"PSEUDO_COM_MirrorY"), L"");
    EXPECT_EQ(attribute(text, L"PSEUDO_COM_TextWidthFactor"), L"0.80000000000000004");
    // A null result means that the attribute is absent altogether. The style's font gives one only
    // for Song, whose font is a TrueType file.
    EXPECT_EQ(text.GetAttr()->Get(L"PSEUDO_COM_TextFont"), nullptr) << "an SHX style";

    EXPECT_EQ(attribute(elements[1], L"PSEUDO_COM_MirrorY"), L"1");
    EXPECT_EQ(attribute(elements[1], L"PSEUDO_COM_TextFont"), L"SimSun.TTC");
    // A width factor of 0 counts as not given, so no attribute is written for it.
    EXPECT_EQ(elements[1].GetAttr()->Get(L"PSEUDO_COM_TextWidthFactor"), nullptr);
}

// Each \P starts a new text element, so this string gives three. In the second line \H2.5;
// vanishes, the stack \S1^2; turns into 1/2 right after the plain 1, hence 11/2, and \U+5899
// becomes its character. The doubled backslash at the end stands for a single one.
TEST(Attributes, MTextLinesLoseTheirFormatCodes)
{
    const Json mtext = {{"type", "MTEXT"},
                        {"text", "{\\fSimHei|b0|i0;\\C1;First} \\Lline\\P\\H2.5;1\\S1^2; in\\~\\U+5899\\Pthird\\\\"},
                        {"insertionPoint", xyz(10, 20, 0)}, {"textHeight", 3}, {"lineSpacing", 1},
                        {"direction", xyz(0, 1, 0)}};
    BuiltElements elements(DwgTestDrawing().Entity(mtext).Records());
    ASSERT_TRUE(elements.ok) << elements.reason;
    ASSERT_EQ(elements.size(), 3u);
    const wchar_t* lines[] = {L"First line", L"11/2 in 墙", L"third\\"};
    for (std::size_t k = 0; k < 3; ++k) {
        auto& text = static_cast<CDwgTextElement&>(elements[k]);
        EXPECT_STREQ(text.GetText(), lines[k]);
        // The font is named once, inside braces that close within the first line, yet all three
        // elements carry it.
        EXPECT_EQ(attribute(text, L"PSEUDO_COM_TextFont"), L"SimHei");
        // The angle is derived from the direction vector (0, 1, 0), as the entity gives no
        // rotation.
        EXPECT_NEAR(std::stod(attribute(text, L"PSEUDO_COM_RotationAngle")), attrPi / 2, 1e-15);
        // Turned 90 degrees: "down" is +x; lines 5/3 of the height apart.
        const WorldPoint p = worldPoints(text)[0];
        // With height 3 the step is 3 * 5/3 = 5, so the lines start at x = 10, 15 and 20.
        EXPECT_NEAR(p.x, 10 + 5.0 * k, 1e-9);
        EXPECT_NEAR(p.y, 20, 1e-9);
    }
}

}  // namespace

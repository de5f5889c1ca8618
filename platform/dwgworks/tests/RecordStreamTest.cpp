// The record stream itself: what is refused, and freeing what was handed out.
#include <gtest/gtest.h>

#include "platform/dwgworks/tests/DwgTestDrawing.h"

namespace {

// Feeds record streams, one JSON object per line, to the reader through BuiltElements and checks
// the success flag, the reason text and the element array that come back. Hand-written streams
// built from the two strings below cover refusals, while DwgTestDrawing composes the well-formed
// ones. A stream has to open with a single header and close with an end record whose count matches
// the entities before it. The last test frees the arrays that elements hand out, then the element
// array itself.
const std::string header = R"({"rec":"header","version":"AC1015","insunits":4,"codepage":30})";
// The empty block name needs no block record before it, whereas the name "B" in the table below is
// refused as unknown.
const std::string recordLine =
    R"({"rec":"ent","block":"","type":"LINE","handle":"1","layer":"0","startPoint":{"x":0,"y":0,"z":0},"endPoint":{"x":1,"y":0,"z":0}})";

TEST(RecordStream, RefusesMalformedMisplacedOrIncompleteRecords)
{
    const struct
    {
        const char* label;
        std::string records;
        // A fragment searched for in the full reason. An end record claiming 2 after a single
        // entity must yield "counts 2 entities, 1 came".
        const char* reason;
    } cases[] = {
        {"not JSON", header + "\n{\"rec\":\"ent\",\n", "malformed"},
        {"not an object", header + "\n[1,2]\n", "malformed"},
        {"unknown record", header + "\n{\"rec\":\"viewport\"}\n", "unknown record \"viewport\""},
        {"no header", recordLine + "\n{\"rec\":\"end\",\"entities\":1}\n", "before the header"},
        {"two headers", header + "\n" + header + "\n", "second header"},
        {"no end", header + "\n" + recordLine + "\n", "without an end record"},
        {"count disagrees", header + "\n" + recordLine + "\n{\"rec\":\"end\",\"entities\":2}\n", "counts 2 entities, 1 came"},
        {"after the end", header + "\n{\"rec\":\"end\",\"entities\":0}\n" + recordLine + "\n", "after the end"},
        {"unknown block", header + "\n{\"rec\":\"ent\",\"block\":\"B\",\"type\":\"LINE\"}\n", "unknown block \"B\""},
        {"entity without type", header + "\n{\"rec\":\"ent\",\"block\":\"\"}\n", "without a type"},
        {"error record", "{\"rec\":\"error\",\"message\":\"not a readable DWG drawing\"}\n", "not a readable DWG"},
        {"empty", "", "no header"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        BuiltElements elements(test.records);
        EXPECT_FALSE(elements.ok);
        EXPECT_NE(elements.reason.find(test.reason), std::string::npos) << elements.reason;
        // A refusal must leave no partial result, even where a valid entity came before the bad
        // record.
        EXPECT_EQ(elements.array.data, nullptr);
        EXPECT_EQ(elements.array.count, 0);
    }
}

// Having no entities is a success, unlike the empty text above, which fails for want of a header.
TEST(RecordStream, AnEmptyDrawingGivesNoElements)
{
    BuiltElements elements(DwgTestDrawing().Records());
    EXPECT_TRUE(elements.ok) << elements.reason;
    EXPECT_EQ(elements.size(), 0u);
}

// The reader read the drawing but reported errors: what it gave is kept with a
// warning naming them, and nothing at all is a failure naming them.
TEST(RecordStream, ReaderErrorsFailADrawingWithoutElementsAndWarnOtherwise)
{
    using Json = DwgTestDrawing::Json;
    const Json visibleLine = Json::parse(recordLine);
    Json hiddenLine = visibleLine;
    // The record still counts as an entity but yields no element, so with reader errors the
    // drawing fails just as if it held nothing.
    hiddenLine["isVisible"] = false;
    const struct
    {
        const char* label;
        // A bit mask: 65 is 64 + 1, value out of bounds and wrong CRC; 69 adds 4, unhandled class.
        // A bit without a name is reported by its position, so 1u << 20 reads "error bit 20".
        unsigned errors;
        std::vector<Json> entities;
        bool ok;
        const char* reason;
    } cases[] = {
        {"errors and a line", 65, {visibleLine}, true,
         "reported errors (wrong CRC, value out of bounds): the drawing may be incomplete"},
        {"errors and nothing", 69, {}, false,
         "reported errors (wrong CRC, unhandled class, value out of bounds) and the drawing gives no element"},
        {"errors and nothing visible", 16, {hiddenLine}, false, "(invalid handle) and the drawing gives no element"},
        {"unknown bits", 1u << 20, {}, false, "(error bit 20)"},
        {"no errors and nothing", 0, {}, true, ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        DwgTestDrawing drawing;
        drawing.ReaderErrors(test.errors);
        for (const Json& entity : test.entities) drawing.Entity(entity);
        BuiltElements elements(drawing.Records());
        EXPECT_EQ(elements.ok, test.ok);
        // In the successful cases each entity is a visible line giving one element; a failure
        // gives none, whatever was put in.
        EXPECT_EQ(elements.size(), test.ok ? test.entities.size() : 0u);
        EXPECT_NE(elements.reason.find(test.reason), std::string::npos) << elements.reason;
    }
}

TEST(RecordStream, DeleterEmptiesEveryKindOfArray)
{
    SElementArray elements;
    SDwgPointArray points;
    SDwgDoubleArray values;
    SDwgFaceArray faces;
    // Default-constructed arrays hold nothing, and each overload has to accept them.
    CDWGDeleter::Delete(elements);
    CDWGDeleter::Delete(points);
    CDWGDeleter::Delete(values);
    CDWGDeleter::Delete(faces);

    BuiltElements built(DwgTestDrawing()
                            .Entity({{"type", "SOLID"}, {"corner1", {{"x", 0}, {"y", 0}}}, {"corner2", {{"x", 1}, {"y", 0}}},
                                     {"corner3", {{"x", 0}, {"y", 1}}}, {"corner4", {{"x", 1}, {"y", 1}}}})
                            .Records());
    // Stops here on a wrong count, since the lines below index the first element.
    ASSERT_EQ(built.size(), 1u);
    // The cast is unchecked and relies on a SOLID being built as a CDwgBlockElement. The caller
    // has to release both arrays obtained here with CDWGDeleter.
    faces = static_cast<CDwgBlockElement&>(built[0]).GetBlockModel()->GetFacesIndex();
    points = static_cast<CDwgBlockElement&>(built[0]).GetBlockModel()->GetPoints();
    // The four corners form a single face.
    EXPECT_EQ(faces.count, 1);
    CDWGDeleter::Delete(faces);
    CDWGDeleter::Delete(points);
    EXPECT_EQ(faces.data, nullptr);
    EXPECT_EQ(points.count, 0);
    CDWGDeleter::Delete(built.array);
    EXPECT_EQ(built.array.data, nullptr);
    EXPECT_EQ(built.array.count, 0);
}

}  // namespace

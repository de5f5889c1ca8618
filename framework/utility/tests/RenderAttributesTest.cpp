/*
 * Checks how a JSON file in the program's folder turns on Qt application attributes before an
 * application object exists. The tests prepare bin/attribute.json in a temporary folder, call
 * initRenderAttributeBeforeCreate with a program path and the file's name, then read the
 * attributes back through set() and the messages through a QtMessageCapture. The attributes belong
 * to the whole process, so the fixture clears the known ones before and after each test.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>

#include <unistd.h>

#include "framework/utility/RenderAttributes.h"
#include "testing/TempDir.h"
#include "testing/qt/QtMessageCapture.h"

using namespace NWUTILITY;

namespace {

// Both clear() and set() go through this list, so an attribute missing here would neither be reset
// nor noticed. set() reports in this order, which the expected lists must follow.
const Qt::ApplicationAttribute known[] = {Qt::AA_UseDesktopOpenGL,   Qt::AA_UseOpenGLES,
                                          Qt::AA_UseSoftwareOpenGL,  Qt::AA_ShareOpenGLContexts,
                                          Qt::AA_EnableHighDpiScaling, Qt::AA_DisableHighDpiScaling};

// Runs before any application object exists in this program, as the programs do.
class RenderAttributes : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        for (Qt::ApplicationAttribute attribute : known) QCoreApplication::setAttribute(attribute, false);
    }
    static QList<Qt::ApplicationAttribute> set() {
        QList<Qt::ApplicationAttribute> on;
        for (Qt::ApplicationAttribute attribute : known)
            if (QCoreApplication::testAttribute(attribute)) on << attribute;
        return on;
    }
    // No file is created at this path; it only tells which folder to look in.
    std::string program() const { return dir.file("bin/program"); }
    TempDir dir{"attributes"};
};

TEST_F(RenderAttributes, SetsTheListedAttributesWithAWarningEach) {
    struct Case {
        const char* content;
        QList<Qt::ApplicationAttribute> set;
        QStringList warnings;
    };
    // A name listed twice is set once but warned about twice. The unknown name and the number 3
    // are skipped silently while the valid name after them still counts. An object instead of an
    // array, or text that is not JSON, sets nothing and gives no warning.
    const Case cases[] = {
        {R"(["AA_UseDesktopOpenGL","AA_ShareOpenGLContexts"])",
         {Qt::AA_UseDesktopOpenGL, Qt::AA_ShareOpenGLContexts},
         {"set attribute \"AA_UseDesktopOpenGL\"", "set attribute \"AA_ShareOpenGLContexts\""}},
        {R"(["AA_EnableHighDpiScaling","AA_EnableHighDpiScaling"])",
         {Qt::AA_EnableHighDpiScaling},
         {"set attribute \"AA_EnableHighDpiScaling\"", "set attribute \"AA_EnableHighDpiScaling\""}},
        {R"(["AA_UseOpenGL",3,"AA_UseSoftwareOpenGL"])",
         {Qt::AA_UseSoftwareOpenGL},
         {"set attribute \"AA_UseSoftwareOpenGL\""}},
        {R"({"AA_UseOpenGLES":true})", {}, {}},
        {"not json", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        // The cases share one fixture, so without this the attributes of the case before would
        // still be on.
        clear();
        dir.write("bin/attribute.json", c.content);
        QtMessageCapture log;
        initRenderAttributeBeforeCreate(program().c_str(), "attribute.json");
        EXPECT_EQ(set(), c.set);
        QStringList warnings;
        for (const auto& message : log.messages()) warnings << message.text;
        EXPECT_EQ(warnings, c.warnings);
    }
}

TEST_F(RenderAttributes, AMissingFileIsPassedOverInSilenceAndAnUnreadableOneGivesOneWarning) {
    {
        QtMessageCapture log;
        initRenderAttributeBeforeCreate(program().c_str(), "attribute.json");
        EXPECT_TRUE(log.messages().empty());
    }
    // A folder of that name exists but cannot be opened as a file, which forces the failure
    // without relying on file permissions.
    std::filesystem::create_directories(dir.path() / "bin" / "attribute.json");
    QtMessageCapture log;
    initRenderAttributeBeforeCreate(program().c_str(), "attribute.json");
    // This has to stop the test on a mismatch, since front() on an empty list is undefined.
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_TRUE(log.messages().front().text.startsWith("open file failed \"attribute.json\""));
    EXPECT_TRUE(set().isEmpty());
}

TEST_F(RenderAttributes, ARelativeProgramPathIsResolvedAgainstTheWorkingFolder) {
    dir.write("bin/attribute.json", R"(["AA_UseOpenGLES"])");
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    initRenderAttributeBeforeCreate("bin/program", "attribute.json");
    // The working folder belongs to the whole process, so it is put back before the result is
    // checked.
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(set(), QList<Qt::ApplicationAttribute>({Qt::AA_UseOpenGLES}));
}

}  // namespace

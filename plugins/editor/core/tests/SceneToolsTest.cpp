// The roam tool's settings file, the placement modes, the region modes and
// the hole tool's settings, without an engine: nothing is applied, and the
// roam speed reads 0.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>

#include <memory>
#include <optional>

#include "framework/kernel/IReflectObject.h"
#include "plugins/editor/core/CFlattenController.h"
#include "plugins/editor/core/CFloatViewController.h"
#include "plugins/editor/core/CPhysicsTool.h"
#include "plugins/editor/core/CRegionController.h"
#include "plugins/editor/core/tests/EditorTestApp.h"
#include "testing/TempDir.h"

namespace {

using Terrix::CFlattenController;
using Terrix::CFloatViewController;
using Terrix::CPhysicsTool;
using Terrix::CRegionController;

// The process works in a temporary folder, where the roam tool keeps its file.
class RoamConfig : public ::testing::Test {
protected:
    // The working folder belongs to the whole process, so the old one is kept for TearDown. The
    // move has to come before a test builds its tool, because the settings file is looked up by
    // its bare name.
    void SetUp() override {
        previous = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(folder.path().string()));
    }
    // Runs before the fixture's members are destroyed, so the process has left the temporary
    // folder by the time its TempDir goes.
    void TearDown() override { QDir::setCurrent(previous); }

    // No value means that the file could not be opened. Text that does not parse gives an empty
    // object instead, so a false result tells of a missing file, not of a damaged one.
    static std::optional<QJsonObject> Saved() {
        QFile file(QStringLiteral("RoamConfig.json"));
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    // The raw bytes, for comparing layout and key order. A missing file and an empty one both read
    // as an empty array.
    static QByteArray SavedText() {
        QFile file(QStringLiteral("RoamConfig.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void Write(const QByteArray& text) const { folder.write("RoamConfig.json", text.toStdString()); }
    // The outline is a number here, 0 or 1, as in the saved file. A JSON boolean would not compare
    // equal to it.
    static QJsonObject Config(int roam, double speed, int outline) {
        return QJsonObject{{"roam", roam}, {"speed", speed}, {"enable_outline", outline}};
    }

    TempDir folder{"roam-config"};
    QString previous;
};

// Building the tool is enough to read the file and write it back; no setter is called. A key
// missing from a readable file becomes 0 and not the start value: {"roam": 3} is saved with speed
// 0, and the file without "roam" gives mode 0, not 1. An outline of 2 counts as on and is saved as
// 1.
TEST_F(RoamConfig, ATrustedFileIsAppliedAndWrittenBackWhole) {
    struct Case {
        const char* file;
        int mode;
        bool outline;
        QJsonObject saved;
    } const cases[] = {
        {R"({"roam": 3})", 3, false, Config(3, 0, 0)},
        {R"({"roam": 5, "speed": 0.25, "enable_outline": 2})", 5, true, Config(5, 0.25, 1)},
        {R"({"speed": 2, "enable_outline": 0})", 0, false, Config(0, 2, 0)},
    };
    for (const Case& c : cases) {
        Write(c.file);
        CPhysicsTool tool;
        EXPECT_EQ(tool.wanderMode(), c.mode) << c.file;
        EXPECT_EQ(tool.enableOutline(), c.outline) << c.file;
        EXPECT_EQ(Saved(), c.saved) << c.file;
        // QJsonObject keeps its keys sorted, so the expected text has enable_outline, roam and
        // speed in that order.
        EXPECT_EQ(SavedText(), QJsonDocument(c.saved).toJson(QJsonDocument::Indented)) << "indented, keys in order";
    }
}

TEST_F(RoamConfig, AMissingOrDamagedFileLeavesTheStartValuesAndTheFile) {
    // The first pass has no file, the second has text that is not JSON.
    for (const std::optional<QByteArray>& file : {std::optional<QByteArray>(), std::optional<QByteArray>("{roam: 3")}) {
        QFile::remove(QStringLiteral("RoamConfig.json"));
        if (file) Write(*file);
        CPhysicsTool tool;
        EXPECT_EQ(tool.wanderMode(), 1);
        EXPECT_FALSE(tool.enableOutline());
        EXPECT_FALSE(tool.vr());
        // Without a file the text must still be empty, so building the tool creates none; the
        // damaged text must be kept byte for byte.
        EXPECT_EQ(SavedText(), file.value_or(QByteArray()));
    }
}

TEST_F(RoamConfig, EveryWriteIsSavedEvenWithoutAChange) {
    CPhysicsTool tool;
    // Nothing is saved by building a tool without a file, so what is read below comes from the
    // setters.
    ASSERT_FALSE(Saved());
    QSignalSpy modes(&tool, &CPhysicsTool::wanderModeChanged);
    QSignalSpy speeds(&tool, &CPhysicsTool::speedChanged);
    QSignalSpy outlines(&tool, &CPhysicsTool::enableOutlineChanged);
    tool.setEnableOutline(true);
    EXPECT_EQ(Saved(), Config(1, 0.5, 1)) << "the stored speed until the speed is set";
    tool.setSpeed(2);
    EXPECT_EQ(Saved(), Config(1, 2, 1)) << "the tool's speed, not the engine's";
    EXPECT_EQ(tool.speed(), 0.0) << "read from the engine, which is missing";
    for (int pass = 0; pass < 2; ++pass) {
        // With the file gone, the second pass shows that setting mode 2 again writes it anew,
        // although the mode is already 2.
        QFile::remove(QStringLiteral("RoamConfig.json"));
        tool.setWanderMode(2);
        EXPECT_EQ(Saved(), Config(2, 2, 1)) << pass;
    }
    // Both passes signal, the second one without a change of mode.
    EXPECT_EQ(modes.count(), 2);
    // One signal from setSpeed and one from each of the two mode calls make 3.
    EXPECT_EQ(speeds.count(), 3) << "a mode change tells of the speed too";
    EXPECT_EQ(outlines.count(), 1);
}

TEST_F(RoamConfig, EachRequestOfTheRegistryMakesANewTool) {
    const std::unique_ptr<QObject> first = QORA::CreateReflectInstance<QObject>(QStringLiteral("Physics_Tool"));
    const std::unique_ptr<QObject> second = QORA::CreateReflectInstance<QObject>(QStringLiteral("Physics_Tool"));
    // Both objects are alive at the same time, so different addresses prove two separate tools.
    ASSERT_TRUE(qobject_cast<CPhysicsTool*>(first.get()) && qobject_cast<CPhysicsTool*>(second.get()));
    EXPECT_NE(first, second);
}

// A change is counted when the two modes differ, an end when a mode other than Normal gives way to
// Normal. Cover to Flat is thus a change without an end, and Normal to Normal is neither.
TEST(PlaceMode, OnlyAChangeTellsAndOnlyTheEndOfAPlacementFinishes) {
    struct Case {
        CFloatViewController::PlaceMode from, to;
        int changed, finished;
    } const cases[] = {
        {CFloatViewController::Hole, CFloatViewController::Normal, 1, 1},
        {CFloatViewController::Normal, CFloatViewController::Normal, 0, 0},
        {CFloatViewController::Normal, CFloatViewController::Water, 1, 0},
        {CFloatViewController::Cover, CFloatViewController::Flat, 1, 0},
        {CFloatViewController::CompArray, CFloatViewController::Normal, 1, 1},
    };
    for (const Case& c : cases) {
        CFloatViewController floatView;
        // Set before the spies exist, so that reaching the first mode is not counted.
        floatView.setPlaceMode(c.from);
        QSignalSpy changed(&floatView, &CFloatViewController::placeModeChanged);
        QSignalSpy finished(&floatView, &CFloatViewController::placeFinished);
        floatView.setPlaceMode(c.to);
        EXPECT_EQ(changed.count(), c.changed) << c.from << " to " << c.to;
        EXPECT_EQ(finished.count(), c.finished) << c.from << " to " << c.to;
    }
}

// The component-array tool sets the mode as a number through the property.
TEST(PlaceMode, TheModeIsANumberToThePropertySystem) {
    CFloatViewController floatView;
    // True needs a declared property and a number that converts to its enum type; a misspelt name
    // would give false.
    EXPECT_TRUE(floatView.setProperty("placeMode", 100));
    EXPECT_EQ(floatView.placeMode(), CFloatViewController::CompArray);
    EXPECT_EQ(floatView.property("placeMode").toInt(), 100);
    // Closing the project ends a placement that is still running.
    floatView.OnProjectClosed();
    EXPECT_EQ(floatView.placeMode(), CFloatViewController::Normal);
}

// Tests that need the application object.
class WithApp : public ::testing::Test {
protected:
    void SetUp() override {
        std::string failure;
        // A fatal failure in SetUp keeps the test body from running without the application
        // object.
        ASSERT_TRUE(editorTestApp(failure)) << failure;
    }
};

class FloatViewType : public WithApp {};

// QML may make its own through the type the controller registers.
TEST_F(FloatViewType, IsPublishedAndCanBeMadeInQml) {
    // Declared before the engine and so destroyed after it, which keeps the context property's
    // pointer valid for the engine's whole life.
    CFloatViewController published;
    QQmlEngine engine;
    // The import in the QML text resolves once the type is registered, so this comes before the
    // component is given its data.
    published.InitContext(engine.rootContext());
    EXPECT_EQ(engine.rootContext()->contextProperty("floatViewController").value<QObject*>(), &published);
    QQmlComponent component(&engine);
    component.setData("import FloatViewController 1.0\nFloatViewController { placeMode: FloatViewController.Hole }",
                      QUrl());
    // The caller owns what create() returns. It is null when the QML fails to compile, and the
    // component then holds the reason.
    const std::unique_ptr<QObject> made(component.create());
    ASSERT_TRUE(made) << component.errorString().toStdString();
    EXPECT_EQ(made->property("placeMode").toInt(), int(CFloatViewController::Hole));
}

// The second, equal call must stay silent, hence one signal for two calls. Closing the project
// puts the mode back to Rect.
TEST(RegionMode, WithoutAToolAChangeIsOnlyStored) {
    CRegionController regions;
    QSignalSpy changed(&regions, &CRegionController::regionModeChanged);
    regions.setRegionMode(CRegionController::Polygon);
    regions.setRegionMode(CRegionController::Polygon);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(regions.regionMode(), CRegionController::Polygon);
    regions.OnProjectClosed();
    EXPECT_EQ(regions.regionMode(), CRegionController::Rect);
}

// The wall images lie beside the program.
class HoleTool : public WithApp {};

// Choice 0 gives 5, which is 1 and 4 together; choice 1 gives 1 alone. The other values tried, 2,
// 3 and -1, all give 4.
TEST_F(HoleTool, TheTargetChoiceMapsToLayerBits) {
    CFlattenController tools;
    struct Case {
        int choice, target;
    } const cases[] = {{1, 1}, {0, 5}, {2, 4}, {3, 4}, {-1, 4}};
    for (const Case& c : cases) {
        tools.setHoleTarget(c.choice);
        EXPECT_EQ(tools.holeTarget(), c.target) << c.choice;
    }
}

// The images are the "*.jpg" files of the folder "holeimage" beside the program.
TEST_F(HoleTool, WallImagesAreNamedByTheirFileAndGivenAsFileUrls) {
    const QString folder = QCoreApplication::applicationDirPath() + "/holeimage";
    ASSERT_TRUE(QDir().mkpath(folder));
    // Just the last suffix is cut from a name, so "rock.jpg.jpg" becomes "rock.jpg". The png must
    // not be listed.
    const QStringList files = {"rock.jpg", "rock.jpg.jpg", "tile.png"};
    for (const QString& name : files) {
        QFile file(folder + "/" + name);
        // The files stay empty: they are found by name, without their content being read as an
        // image.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The folder is deleted before the list is asked for, so the controller must have read it
    // while being built.
    CFlattenController tools;
    QDir(folder).removeRecursively();
    // Arrays compare element by element, so the order of the images is checked too.
    const QJsonArray expected = {
        QJsonObject{{"name", "rock"}, {"path", "file://" + folder + "/rock.jpg"}},
        QJsonObject{{"name", "rock.jpg"}, {"path", "file://" + folder + "/rock.jpg.jpg"}},
    };
    EXPECT_EQ(tools.imageArray(), expected);
    EXPECT_EQ(CFlattenController().imageArray(), QJsonArray()) << "no folder, no images";
}

// Without a hole tool running, a new size must produce no outline, and a creation must not switch
// a tool on.
TEST_F(HoleTool, SizesAndCreationOutsideATool) {
    CFlattenController tools;
    tools.changeHoldComp(20, 5, 0);
    EXPECT_TRUE(tools.outlineGuid().isEmpty()) << "a size change outside the hole tool";
    tools.createComp(30);
    EXPECT_EQ(tools.toolMode(), CFlattenController::NoTool);
}

}  // namespace

// The commands by name with good and bad parameters, the camera read back
// after the flights, and models imported through the file dialogs.
#include <QApplication>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QWindow>
#include <QVector3D>

#include <memory>

#include "core/db/base/IZKDBProj.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "framework/kernel/IReflectObject.h"
#include "plugins/biz/tests/ProxyTabFixture.h"
#include "testing/TempDir.h"
#include "testing/db/ZkgCityBlock.h"
#include "testing/qt/QtTestApp.h"

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

// Limit in milliseconds for a camera flight to arrive.
constexpr int kFlightMs = 20000;

// Answers the next file dialog as a user does: types the path into its file
// name field and takes it, until that dialog has gone (ten seconds at most).
void AnswerNextFileDialog(const QString& path) {
    // Kept in a shared pointer that the timer's handler holds, so it outlives this function and
    // goes when the timer is deleted.
    struct SAnswer {
        bool given = false;
        QPointer<QFileDialog> dialog;
        int ticks = 0;
    };
    // Must be called before the command that opens the dialog, since that command blocks in the
    // dialog's own event loop. The timer keeps firing in that loop and deletes itself when done.
    auto* poll = new QTimer;
    auto answer = std::make_shared<SAnswer>();
    QObject::connect(poll, &QTimer::timeout, [poll, path, answer] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // 500 ticks of 20 ms are the ten seconds. Once the answer is given, another dialog in
        // front ends the polling unanswered, so each dialog needs a call of its own.
        if ((answer->given && dialog != answer->dialog) || ++answer->ticks > 500) return poll->deleteLater();
        // Nothing is typed before the dialog is on the screen, and nothing a second time once the
        // answer is given.
        if (answer->given || !dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed()) return;
        // The object name of the field in Qt's own file dialog. If it is not found, the next tick
        // tries again.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (!name) return;
        name->setText(path);
        // accept is not public in QFileDialog, so it is called by name. Being queued, it runs
        // after this handler has returned and the answer has been noted, not in the middle of it.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        answer->given = true;
        answer->dialog = dialog;
    });
    poll->start(20);
}

// Where the engine's current player stands.
CZKIMPosition PlayerPosition(ZKSmartUnigine::IZKUNEngineMgr* engine) {
    const auto t = engine->GetCameraTransform().ToTransf().translation();
    return CZKIMPosition(t.GetX(), t.GetY(), t.GetZ());
}

bool Near(const CZKIMPosition& a, const CZKIMPosition& b, double tolerance) {
    return a.DistToPt(b) <= tolerance;
}

std::string Text(const CZKIMPosition& p) {
    return std::to_string(p.GetX()) + "," + std::to_string(p.GetY()) + "," + std::to_string(p.GetZ());
}

}  // namespace

TEST_F(ProxyTab, EveryCommandRunsByItsNameAndRefusesBadParameters) {
    const QString project = ServiceProject({QVector3D(-5, 0, 0)});
    ASSERT_FALSE(project.isEmpty());
    ASSERT_TRUE(OpenAndWait(project));
    const QString comp = CompsOf(project).value(0);
    // A fresh id that belongs to no project or component, so commands given it must find nothing.
    const QString nothing = QUuid::createUuid().toString(QUuid::WithoutBraces);

    // Upper and lower case are mixed on purpose, as the registry tells them apart. The last case
    // below runs "CLOSESUBPROJECTBYCOMP" with a component that exists, and it fails since the name
    // is registered as "CloseSubProjectByComp".
    const char* const names[] = {
        "OPENPROJECT", "OPENSUBPROJECTBYCOMP", "CLEARPROJECT", "CLEARSUBPROJECTBYCOMP", "CLOSEPROJECT",
        "CloseSubProjectByComp", "CREATESUBPROJECT", "COVERCOMPCOLOR", "COVERBIMCOMPCOLOR", "FLYTOCOMP",
        "MOVETOCOMP", "FLYTOPROJ", "MOVETOPROJ", "FLYTOVXMPROJCENTER", "MOVETOVXMSCREENVIEWPORT", "OPENIGINERES",
        "IMPORTFBX", "SETMANTYPE", "REPOSITION", "SETPROJTRANSF", "IMPZKG", "CreateWater", "CreateTree",
        "CreateMask", "IMPORTOSM", "MINSZFRAME", "MAXSZFRAME", "CLOSEFRAME", "ACTIVEFRAME"};
    for (const char* name : names) EXPECT_NE(QORA::GetReflectObject(name), nullptr) << name;
    for (const char* name : {"ADDRECEIVER", "DELETERECEIVER", "TRANSFORMRECEIVER"})
        EXPECT_NE(QORA::GetReflectObject(name), nullptr) << name;

    struct Case {
        const char* command;
        QVariant param;
        bool result;
    };
    // The keys read are "compID" and "projID", so this object fails on spelling although its
    // component exists.
    const QJsonObject lowerCaseKeys{{"compId", comp}, {"projId", nothing}};
    // The component and the colour are good, so the refusal can come only from the project.
    const QJsonObject unknownProject{{"projId", nothing}, {"listId", QJsonArray{comp}}, {"color", "#ff0000"}};
    // A result of true does not mean that something changed: the rows that expect it must leave
    // the project as untouched as the refused ones.
    const Case cases[] = {
        {"OPENSUBPROJECTBYCOMP", nothing, false},
        {"CloseSubProjectByComp", nothing, false},
        {"CLEARSUBPROJECTBYCOMP", nothing, false},
        {"CREATESUBPROJECT", lowerCaseKeys, false},
        {"CREATESUBPROJECT", QJsonObject{{"compID", comp}, {"projID", "../elsewhere"}}, false},
        {"CREATESUBPROJECT", 42, false},
        {"FLYTOCOMP", nothing, false},
        {"MOVETOCOMP", 42, false},
        {"FLYTOPROJ", nothing, false},
        {"MOVETOPROJ", QVariant(), false},
        {"FLYTOVXMPROJCENTER", nothing, false},
        {"MOVETOVXMSCREENVIEWPORT", project, false},
        {"COVERCOMPCOLOR", unknownProject, false},
        {"COVERBIMCOMPCOLOR", "not json", false},
        {"SETMANTYPE", "", false},
        {"SETPROJTRANSF", "", false},
        {"SETPROJTRANSF", nothing, false},
        {"SETPROJTRANSF", comp, true},
        {"REPOSITION", QVariant(), true},
        {"CreateWater", 7, true},
        {"CreateTree", QVariant(), true},
        {"CreateMask", "x", true},
        {"IMPORTOSM", QVariant(), true},
        {"CLOSESUBPROJECTBYCOMP", comp, false},
    };
    // The state before the first case. It is not read again in the loop, so a change made by one
    // case shows in that case and in those after it.
    const CZKIMPosition camera = PlayerPosition(Engine());
    const QStringList comps = CompsOf(project);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.param.toString().toStdString());
        EXPECT_EQ(Exec(c.command, c.param), c.result);
        EXPECT_EQ(Proxy()->GetProjectStack(), QStringList{project});
        EXPECT_EQ(CompsOf(project), comps);
        EXPECT_TRUE(Near(PlayerPosition(Engine()), camera, 1e-6));
        // No colour was ever set on the component, so it has to stay invalid; the refused colour
        // commands must not have touched it.
        EXPECT_FALSE(Comps()->GetComp(comp)->GetColor().isValid());
    }

    // Without a current project the three import commands must refuse before they open a file
    // dialog. No answer is arranged here, so a dialog that did open would keep the test waiting.
    Exec("CLOSEPROJECT", project);
    for (const char* command : {"OPENIGINERES", "IMPORTFBX", "IMPZKG"})
        EXPECT_FALSE(Exec(command, QVariant())) << command << " without a current project";
}

// The camera's place is read back in the engine's frame: each command must
// end where a jump to the target worked out here ends.
TEST_F(ProxyTab, CameraFlightsEndWhereThePositionsSay) {
    const QString project = ServiceProject({QVector3D(-5, 0, 0), QVector3D(20, 0, 0)});
    ASSERT_FALSE(project.isEmpty());
    ASSERT_TRUE(OpenAndWait(project));
    const QStringList comps = CompsOf(project);
    ASSERT_EQ(comps.size(), 2);
    ZKSmartDB::IZKDBProj* db = Proxy()->GetCurProject()->GetProject();
    ASSERT_NE(db, nullptr);
    const CZKIMPosition centre = db->GetGeoCenter();
    const QString proj = QString::fromStdWString(db->GetProj4());
    // Gives the place where a direct jump to geo leaves the camera. The place is read before the
    // second jump, which takes the camera away again so that the command under test really has to
    // move it there.
    const auto jumpedTo = [&](const CZKIMPosition& geo, double first, double second) {
        Contexts()->MoveToPosition(centre, geo, first, second, proj);
        const CZKIMPosition where = PlayerPosition(Engine());
        Contexts()->MoveToPosition(centre, CZKIMPosition(centre.GetX() + 0.001, centre.GetY(), 100), 0, 0, proj);
        return where;
    };
    // The point is taken by value, so the caller's own, such as centre, stays as it was.
    const auto offset = [](CZKIMPosition p, double x, double y, double z) {
        p.SetXYZ(p.GetX() + x, p.GetY() + y, p.GetZ() + z);
        return p;
    };
    // The engine keeps the player transform in floats.
    constexpr double kSame = 1e-4;

    struct Case {
        const char* what;
        const char* command;
        QString param;
        CZKIMPosition geo;
    };
    // The saved place of the first component: local position 10, 20, 30, followed by 45 and 15,
    // the two values that the loop hands to jumpedTo for this case.
    Comps()->GetComp(comps[0])->SetParam("Pa_CSPosition", "10,20,30,45,15", false);
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box;
    // The second component has no saved place, so the command has to work out one from its box:
    // over the middle, 30 above the top.
    Comps()->GetSubtreeBox(comps[1], box);
    ASSERT_FALSE(box.IsEmpty());
    CZKIMPosition aboveBox = box.MiddlePt();
    aboveBox.SetZ(box.HighPt().GetZ() + 30);
    // A box of 120 x 120 x 60 (diagonal 180, six times what the place above a box shows whole) is
    // seen from six times as far along the same line.
    QORA::UNIGINE::IComp* large = Comps()->CreateBoxComp(
        project, CZKIMVector(120, 120, 60),
        ZKIM::GeometryPrimitiveResource::translate_transf(CZKIMVector(0, 400, 0)), true);
    ASSERT_NE(large, nullptr);
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox largeBox;
    Comps()->GetSubtreeBox(large->GetGuid(), largeBox);
    CZKIMPosition aboveLargeBox = largeBox.MiddlePt();
    // The height above the top becomes 6 * 30 = 180. The table scales the sideways offsets by 6
    // too, to -0.0012 and 0.0018, which keeps the direction of view the same.
    aboveLargeBox.SetZ(largeBox.HighPt().GetZ() + 6 * 30);
    // Heights over a box are added in local coordinates before the conversion, the sideways
    // offsets after it in geographic ones. The centre of the project is geographic already and
    // needs no conversion.
    const Case cases[] = {
        {"saved position", "MOVETOCOMP", comps[0], db->CvtLocalToGeo(CZKIMPosition(10, 20, 30))},
        {"above the box", "FLYTOCOMP", comps[1],
         offset(db->CvtLocalToGeo(aboveBox), -0.0002, 0.0003, 0)},
        {"farther above a large box", "FLYTOCOMP", large->GetGuid(),
         offset(db->CvtLocalToGeo(aboveLargeBox), -6 * 0.0002, 6 * 0.0003, 0)},
        {"above the project", "MOVETOPROJ", project, offset(centre, -0.0015, 0.002, 150)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first row is the one with a saved place and its own two values, 45 and 15; the other
        // rows are computed places, seen with 60 and 40.
        const bool saved = c.geo == cases[0].geo;
        // Has to be worked out before the command runs, because jumpedTo moves the camera itself.
        const CZKIMPosition expected = jumpedTo(c.geo, saved ? 45 : 60, saved ? 15 : 40);
        // The world has no globe: the camera works in the project's own frame, where its components are drawn.
        EXPECT_TRUE(Near(expected, db->CvtGeoToLocal(c.geo), 1e-3))
            << Text(expected) << " for " << Text(db->CvtGeoToLocal(c.geo));
        // A flight goes on after the command has returned, so its end is waited for instead of
        // checked at once.
        ASSERT_TRUE(Exec(c.command, c.param));
        EXPECT_TRUE(waitUntil([&] { return Near(PlayerPosition(Engine()), expected, kSame); }, kFlightMs))
            << Text(PlayerPosition(Engine())) << " for " << Text(expected);
    }

    // From here on the project has a saved place, which FLYTOPROJ takes instead of the one above
    // the centre. It is set after the loop because the last row expects the computed place.
    db->SetParam(L"Pa_CSPosition", L"-30,0,5,0,0");
    const CZKIMPosition saved = jumpedTo(db->CvtLocalToGeo(CZKIMPosition(-30, 0, 5)), 0, 0);
    ASSERT_TRUE(Exec("FLYTOPROJ", project));
    EXPECT_TRUE(waitUntil([&] { return Near(PlayerPosition(Engine()), saved, kSame); }, kFlightMs))
        << Text(PlayerPosition(Engine())) << " for " << Text(saved);
}

// A real FBX model and a generated native model, kept by a save and found again after a reopen.
TEST_F(ProxyTab, ImportedModelsSurviveASaveAndAReopen) {
    // The project starts without components, so the first import must give exactly one.
    const QString project = ServiceProject({});
    ASSERT_FALSE(project.isEmpty());
    ASSERT_TRUE(OpenAndWait(project));
    // Arranged before the command, which does not return until its file dialog has been answered.
    AnswerNextFileDialog("/usr/share/assimp/models/FBX/box.fbx");
    EXPECT_TRUE(Exec("IMPORTFBX", QVariant()));
    const QStringList withFbx = CompsOf(project);
    ASSERT_EQ(withFbx.size(), 1);

    TempDir models("proxy-zkg");
    ZKSmartDB::testing::SZkgCityBlock block;
    const std::string zkg = models.file("block.zkg");
    ASSERT_TRUE(block.Write(zkg).ok());
    AnswerNextFileDialog(QString::fromStdString(zkg));
    EXPECT_TRUE(Exec("IMPZKG", QVariant()));
    const QStringList withZkg = CompsOf(project);
    // One native model may bring several components, so the test asks for more than before and not
    // for a fixed number.
    EXPECT_GT(withZkg.size(), withFbx.size());

    // The save must come before the close, as the reopened project has to get the imported models
    // from what was saved.
    ASSERT_TRUE(Proxy()->SaveProject(project));
    Exec("CLOSEPROJECT", project);
    ASSERT_TRUE(OpenAndWait(project));
    QStringList reopened = CompsOf(project);
    QStringList expected = withZkg;
    // The order of the components may differ after the reopen, so both lists are sorted and the
    // guids alone are compared.
    reopened.sort();
    expected.sort();
    EXPECT_EQ(reopened, expected);
}

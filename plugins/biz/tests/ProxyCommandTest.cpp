// The commands by name with good and bad parameters, the camera read back
// after the flights, and models imported through the file dialogs.
#include <QApplication>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>
#include <QUuid>
#include <QVector3D>

#include "core/db/base/IZKDBProj.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "framework/kernel/IReflectObject.h"
#include "plugins/biz/tests/ProxyTabFixture.h"
#include "testing/TempDir.h"
#include "testing/db/ZkgCityBlock.h"
#include "testing/qt/QtTestApp.h"

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

constexpr int kFlightMs = 20000;

// Answers the next file dialog with the path, as a user picking it would.
void AnswerNextFileDialog(const QString& path) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
        poll->deleteLater();
    });
    poll->start(20);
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
    const QString nothing = QUuid::createUuid().toString(QUuid::WithoutBraces);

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
    const QJsonObject lowerCaseKeys{{"compId", comp}, {"projId", nothing}};
    const QJsonObject unknownProject{{"projId", nothing}, {"listId", QJsonArray{comp}}, {"color", "#ff0000"}};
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
    const CZKIMPosition camera = Engine()->GetCameraPosition();
    const QStringList comps = CompsOf(project);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.param.toString().toStdString());
        EXPECT_EQ(Exec(c.command, c.param), c.result);
        EXPECT_EQ(Proxy()->GetProjectStack(), QStringList{project});
        EXPECT_EQ(CompsOf(project), comps);
        EXPECT_TRUE(Near(Engine()->GetCameraPosition(), camera, 1e-6));
        EXPECT_FALSE(Comps()->GetComp(comp)->GetColor().isValid());
    }

    Exec("CLOSEPROJECT", project);
    for (const char* command : {"OPENIGINERES", "IMPORTFBX", "IMPZKG"})
        EXPECT_FALSE(Exec(command, QVariant())) << command << " without a current project";
}

TEST_F(ProxyTab, CameraFlightsEndWhereThePositionsSay) {
    const QString project = ServiceProject({QVector3D(-5, 0, 0), QVector3D(20, 0, 0)});
    ASSERT_FALSE(project.isEmpty());
    ASSERT_TRUE(OpenAndWait(project));
    const QStringList comps = CompsOf(project);
    ASSERT_EQ(comps.size(), 2);
    ZKSmartDB::IZKDBProj* db = Proxy()->GetCurProject()->GetProject();
    ASSERT_NE(db, nullptr);

    QORA::UNIGINE::IComp* saved = Comps()->GetComp(comps[0]);
    saved->SetParam("Pa_CSPosition", "10,20,30,45,15", false);
    ASSERT_TRUE(Exec("MOVETOCOMP", comps[0]));
    EXPECT_TRUE(Near(Engine()->GetCameraPosition(), CZKIMPosition(10, 20, 30), 0.01))
        << Text(Engine()->GetCameraPosition());

    // No saved position: 30 above the top of the 2 m box, set off slightly.
    QORA::UNIGINE::IComp* boxed = Comps()->GetComp(comps[1]);
    CZKIMPosition geo = db->CvtLocalToGeo(CZKIMPosition(20, 0, 1 + 30));
    geo.SetXYZ(geo.GetX() - 0.0002, geo.GetY() + 0.0003, geo.GetZ());
    const CZKIMPosition boxTarget = db->CvtGeoToLocal(geo);
    ASSERT_TRUE(Exec("FLYTOCOMP", boxed->GetGuid()));
    EXPECT_TRUE(waitUntil([&] { return Near(Engine()->GetCameraPosition(), boxTarget, 0.05); }, kFlightMs))
        << Text(Engine()->GetCameraPosition()) << " for " << Text(boxTarget);

    // A project without a saved position: 150 above its centre, set off.
    CZKIMPosition centre = db->GetGeoCenter();
    centre.SetXYZ(centre.GetX() - 0.0015, centre.GetY() + 0.002, centre.GetZ() + 150);
    const CZKIMPosition projectTarget = db->CvtGeoToLocal(centre);
    ASSERT_TRUE(Exec("MOVETOPROJ", project));
    EXPECT_TRUE(Near(Engine()->GetCameraPosition(), projectTarget, 0.05)) << Text(Engine()->GetCameraPosition());
    db->SetParam(L"Pa_CSPosition", L"-30,0,5,0,0");
    ASSERT_TRUE(Exec("FLYTOPROJ", project));
    EXPECT_TRUE(waitUntil([&] { return Near(Engine()->GetCameraPosition(), CZKIMPosition(-30, 0, 5), 0.05); },
                          kFlightMs))
        << Text(Engine()->GetCameraPosition());
}

// A real FBX model and a generated native model, kept by a save and found again after a reopen.
TEST_F(ProxyTab, ImportedModelsSurviveASaveAndAReopen) {
    const QString project = ServiceProject({});
    ASSERT_FALSE(project.isEmpty());
    ASSERT_TRUE(OpenAndWait(project));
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
    EXPECT_GT(withZkg.size(), withFbx.size());

    ASSERT_TRUE(Proxy()->SaveProject(project));
    Exec("CLOSEPROJECT", project);
    ASSERT_TRUE(OpenAndWait(project));
    QStringList reopened = CompsOf(project);
    QStringList expected = withZkg;
    reopened.sort();
    expected.sort();
    EXPECT_EQ(reopened, expected);
}

#pragma once

// The engine scene plug-in and the business plug-in loaded through the
// kernel on a virtual X server, once for the program, with a project of the
// model database opened through the engine plug-in's project manager and a
// stand-in of the project proxy that reports it as the current project.
// The camera looks down at the scene's ground from above; input goes to the
// render widget as a user's would.
#include <gtest/gtest.h>

#include <QPoint>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <set>
#include <string>

#include "framework/kernel/IMgrObject.h"
#include "plugins/biz/CBimInfoHelper.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "platform/geomodel/CZKIMPosition.h"

class QWidget;

namespace QORA {
namespace UNIGINE {
class IComp;
class ICompMgr;
}  // namespace UNIGINE
}  // namespace QORA

namespace BIZHUB {
class IBizSceneMgr;
class ISceneSelector;
}  // namespace BIZHUB

using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;

// "PROJECTPROXYMGR" as far as the scene and floor parts reach it.
class FakeProjectProxy : public BIZHUB::IProjectProxyMgr, public QORA::IMgrObject {
public:
    QString GetName() const override { return QStringLiteral("PROJECTPROXYMGR"); }
    BIZHUB::ProjectModel GetCurProject() override;
    bool IsMainProject(const QString& guid) override { return mainProjects.contains(guid); }
    const QStringList& GetBoundProjects(const QString& guid) override { return guid == current ? bound : none; }
    const QStringList& GetCurBoundProjects() override { return bound; }
    BIZHUB::IBimInfoHelper* GetBimInfoHelper() override { return &helper; }
    void AddObserver(BIZHUB::CProjectProxyObserver*, int) override {}
    void RemoveObserver(BIZHUB::CProjectProxyObserver*) override {}
    // The rest answers as a proxy without projects.
    bool LoginByToken(const QString&, const QString&) override { return false; }
    void SetProjMgrSwitch(bool) override {}
    bool DownloadProject(const QStringList&, const QString&, bool, bool) override { return false; }
    bool OpenProject(const QString&, bool) override { return false; }
    bool OpenSubProjectByComp(const QString&) override { return false; }
    bool CloseProject(const QString&) override { return false; }
    bool CloseSubProjectByComp(const QString&) override { return false; }
    bool ClearProject(const QString&) override { return false; }
    bool ClearSubProjectByComp(const QString&) override { return false; }
    bool SaveProject(const QString&) override { return false; }
    BIZHUB::ProjectModel GetMainProject() override { return GetCurProject(); }
    QStringList GetProjectStack() override { return {current}; }
    bool GetOpenProject(const QString&, BIZHUB::ProjectModel&) override { return false; }
    void GetClusterInfos(QList<BIZHUB::SClusterInfo>&) override {}
    void LoadProjectTree(QStandardItemModel*, const QString&) override {}
    void SetItemCheckState(QStandardItemModel*, const QModelIndex&, int, std::list<QStandardItem*>&) override {}
    void RenderProjectImage(const QString&, int, int) override {}
    void SetMode(int) override {}
    int GetMode() override { return 1; }
    bool CoverCompColor(const QString&, const QColor&, const QStringList&) override { return false; }
    bool CoverBimCompColor(const QString&, const QColor&, const QStringList&) override { return false; }
    void SetTilesVisible(bool) override {}
    void SetEscNeedsFocus(bool) override {}
    void SetFocusActive(bool) override {}

    QString current;
    QStringList mainProjects;
    QStringList bound;
    QStringList none;
    BIZHUB::CBimInfoHelper helper;
};

class BizScene : public ::testing::Test {
protected:
    // Once for the program; the engine and the plug-ins stay until it ends.
    static void SetUpTestSuite();
    void SetUp() override;
    // Clears the selection and deletes the components the test made; fails on a Qt warning.
    void TearDown() override;

    static QWidget* Widget();
    static QORA::UNIGINE::ICompMgr* Comps();
    static BIZHUB::IBizSceneMgr* SceneMgr();
    static std::shared_ptr<BIZHUB::ISceneSelector> Selector();
    static QString ProjGuid();
    static FakeProjectProxy& Proxy();
    // Opens the stored project of the model database in that folder through the project manager and
    // waits until it is loaded.
    static bool LoadProject(const QString& guid, const QString& folder);

    // The camera looks down at that point as at the scene's ground, until it goes.
    struct LookingDownAt {
        explicit LookingDownAt(const CZKIMPosition& ground);
        ~LookingDownAt();
    };

    // A box of that size standing on the ground with its foot's centre at (x, y); shown.
    QORA::UNIGINE::IComp* AddBox(double x, double y, double size = 4);
    // A box at (x, 1000) whose stored component stands on the floor with the BIM classification.
    QORA::UNIGINE::IComp* AddOnFloor(double x, const char* floor, const char* specialty, const char* mainType,
                                     const char* subType);
    // The render-widget pixel of the scene point.
    static QPoint PixelOf(const CZKIMPosition& point);
    static QPoint TopOf(QORA::UNIGINE::IComp* box);
    // The colour on screen at the render-widget pixel.
    static QColor Pixel(const QPoint& at);
    // Runs until a few more engine frames were drawn.
    static void Frames(int count = 3);
    static void Press(const QPoint& at, Qt::KeyboardModifiers modifiers = {});
    static void Release(const QPoint& at, Qt::KeyboardModifiers modifiers = {});
    static void Move(const QPoint& to, Qt::MouseButtons buttons);
    static void Click(const QPoint& at, Qt::KeyboardModifiers modifiers = {});
    static void Key(int key);
    static std::set<std::wstring> Ids(std::initializer_list<QORA::UNIGINE::IComp*> comps);

    QStringList made;
};

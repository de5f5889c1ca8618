#pragma once

// The engine scene plug-in and the business plug-in loaded through the kernel
// on a virtual X server, once for the program, with a local cloud service as
// the tab's "serverAddr"; projects made in the tab are kept by the service.
#include <gtest/gtest.h>

#include <QColor>
#include <QStringList>

#include "plugins/biz/IEditorMementoMgr.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"
#include "plugins/engine/context/IUnigineContextMgr.h"

namespace ZKSmartDB {
class IZKDBProjMgr;
}
namespace ZKSmartUnigine {
class IZKUNEngineMgr;
}
namespace LocalCloud::testing {
class ServerProcess;
}

// Every notification of the proxy as "Name(guid)".
class ProxyRecorder : public BIZHUB::CProjectProxyObserver {
public:
    void OnProjectActivated(const QString& g) override { lines.append("Activated(" + g + ")"); }
    void OnProjectDeactivated(const QString& g) override { lines.append("Deactivated(" + g + ")"); }
    void OnModeChanged() override { lines.append("Mode"); }
    void OnProjectReady(const QString& g) override { lines.append("Ready(" + g + ")"); }
    QStringList lines;
};

class ProxyTab : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    // Closes what the test left open; fails the test on any Qt warning.
    void TearDown() override;

    static BIZHUB::IProjectProxyMgr* Proxy();
    static BIZHUB::IEditorMementoMgr* Undo();
    static QORA::UNIGINE::IUnigineProjectMgr* Projects();
    static QORA::UNIGINE::ICompMgr* Comps();
    static QORA::UNIGINE::IUnigineContextMgr* Contexts();
    static ZKSmartUnigine::IZKUNEngineMgr* Engine();
    static ZKSmartDB::IZKDBProjMgr* Db();
    static LocalCloud::testing::ServerProcess& Service();
    static bool Exec(const char* command, const QVariant& param);

    // A new project of the service, its local copy gone: a main project with
    // a 2 m box component centred at each of the points (scene coordinates).
    static QString ServiceProject(const QList<QVector3D>& boxes);
    // Opens through "OPENPROJECT" and waits for the proxy's OnProjectReady.
    static bool OpenAndWait(const QString& guid);
    // The project's own components, by GUID.
    static QStringList CompsOf(const QString& guid);
    // A screen pixel, in the engine widget's coordinates.
    static QColor EnginePixel(const QPoint& point);
    // Puts the player back where the world starts it, ten units before the red box.
    static bool FaceTheRedBox();
    // The engine widget's centre.
    static QPoint EngineCentre();
    // A folder for projects that lives as long as the program.
    static QString Root();

    ProxyRecorder recorder;
};

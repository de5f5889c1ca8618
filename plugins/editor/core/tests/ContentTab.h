#pragma once

// The editor tab's three plug-ins (engine scene, business framework, editor)
// loaded through the kernel in the test program on a virtual X server with a
// compositor, once for the program (all suites), with a local cloud service as the tab's
// "serverAddr". The tab's project is a BIM project of the service, opened by
// the editor as the home page would have it; the converter is beside the
// test program, and both keep their projects in its folder "data".
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

class QQuickItem;
class QQuickWidget;

namespace BIZHUB {
class IProjectProxyMgr;
}
namespace QORA::UNIGINE {
class IUnigineProjectMgr;
class IServerProjectModel;
}  // namespace QORA::UNIGINE
namespace Terrix {
class CVXMConvertMgr;
}
namespace ZKSmartUnigine {
class IZKUNEngineMgr;
}
namespace LocalCloud::testing {
class ServerProcess;
}

class QJsonObject;

// Adds the model library's templates to the service's seed and lays the
// local templates beside the program, before the tab starts.
bool LayModelLibrary(QJsonObject& seed, std::string& failure);

class ContentTab : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    // Fails the test on any warning; closes an open tip box.
    void TearDown() override;

    static BIZHUB::IProjectProxyMgr* Proxy();
    static QORA::UNIGINE::IUnigineProjectMgr* Projects();
    static Terrix::CVXMConvertMgr* Conversions();
    static LocalCloud::testing::ServerProcess& Service();
    // The address of a path of the service.
    static QString ServedUrl(const QString& relative);
    // The tab's BIM project.
    static QString TabProject();
    // The GUID texts of the tab project's model projects.
    static QStringList Models();

    // The edit frame and its QML items by object name (also those a Repeater made).
    static QQuickWidget* Frame();
    static QQuickItem* Item(const QString& name);
    // A synthesized click at the item's centre; false when it is not shown.
    static bool Click(const QString& name);
    // Clicks the text field and puts the text into it, replacing what it held.
    static bool Type(const QString& fieldName, const QString& text);
    // The text of the tip box shown now, "" without one.
    static QString TipText();
    static ZKSmartUnigine::IZKUNEngineMgr* Engine();
    // The screen pixel at the offset from the engine view's centre.
    static QColor EnginePixel(const QPoint& offset);
    // The engine view's centre pixel once it stayed the same for a few frames.
    static bool SteadyPixel(const QPoint& offset, QColor& colour);
    // Saves the tab's project, closes it and opens it again as the editor does; true once it is ready.
    static bool SaveAndReopen();
    // Opens the closed tab project again as the editor does; true once it is ready.
    static bool Reopen();
    // Lets the warnings holding the text pass for this test, which expects them; the number of them so far.
    static int ExpectWarnings(const QString& containing);
};

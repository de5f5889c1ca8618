/*
 * Runs the library loader, the configuration reader and the SDK manager against test plug-in
 * libraries named by build macros. The plug-ins note the calls made on them in a journal, which an
 * export hands out, so a test can compare the exact order of calls. The manager tests write a real
 * configuration file first and then start the manager on it. Counted log lines tell which step
 * ended a failed start.
 */
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "framework/sdk/CPluginMgr.h"
#include "framework/sdk/CSDKConfig.h"
#include "framework/sdk/CSDKManager.h"
#include "framework/sdk/IHalvoSDKPlugin.h"
#include "framework/sdk/SDKPluginManagers.h"
#include "testing/TempDir.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"

using namespace HalvoSDK;

// GoogleTest finds these printers by argument-dependent lookup, so they stand in the global
// namespace beside the Qt types and not in the unnamed one below.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* out) { *out << list.join(", ").toStdString(); }

namespace {

// A failed open ends only this helper, not the calling test. The file is flushed and closed on
// return, so a reader may open it straight away.
void write(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The journal of the test plug-in in a loaded library.
QStringList* journalOf(IPluginMgr& plugins, int id) {
    // The cast holds only for an export that returns a QStringList pointer, since Resolve passes
    // the result on untyped.
    return static_cast<QStringList*>(plugins.Resolve(id, "SdkTestJournal"));
}

TEST(PluginMgr, IdsGrowWithEveryLoadAndAreNeverReused) {
    CPluginMgr plugins;
    int first = 0, second = 0, third = 0;
    ASSERT_TRUE(plugins.Load(ZK_SDK_PLUGIN, first));
    ASSERT_TRUE(plugins.Load(ZK_SDK_PLUGIN_QUIET, second));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    plugins.Unload(first);
    // Id 7 was never given out, so this must leave the list alone. With 1 unloaded, the next load
    // gets 3 and not the free 1, which leaves 2 and 3.
    plugins.Unload(7);
    ASSERT_TRUE(plugins.Load(ZK_SDK_PLUGIN, third));
    EXPECT_EQ(third, 3);
    EXPECT_EQ(plugins.GetIds(), (QList<int>{2, 3}));

    QtMessageCapture log;
    // An arbitrary start value that shows a failed load does not write the id.
    int kept = 42;
    EXPECT_FALSE(plugins.Load("/nonexistent/libnothing.so", kept));
    EXPECT_EQ(kept, 42);
    EXPECT_EQ(log.count("libnothing.so"), 1);

    plugins.UnloadAll();
    EXPECT_TRUE(plugins.GetIds().isEmpty());
}

TEST(PluginMgr, ResolveCallsTheExportAndReturnsItsResult) {
    CPluginMgr plugins;
    int id = 0;
    ASSERT_TRUE(plugins.Load(ZK_SDK_PLUGIN_NOENTRY, id));
    EXPECT_NE(journalOf(plugins, id), nullptr);
    // Two calls give the same address, so the journal is one lasting list and not a new one for
    // each call.
    EXPECT_EQ(journalOf(plugins, id), journalOf(plugins, id));
    EXPECT_EQ(plugins.Resolve(id, "GetHalvoSDKPlugin"), nullptr);
    EXPECT_EQ(plugins.Resolve(id + 1, "SdkTestJournal"), nullptr);
}

TEST(SDKConfig, ReadsTheTopLevelObjectAndKeepsItWhenAFileCannotBeRead) {
    TempDir folder("sdkconfig");
    const QString path = QString::fromStdString((folder.path() / "SDKConfig.json").string());
    CSDKConfig config;
    EXPECT_EQ(config.GetDllName(), "");
    write(path, R"({"dllName":"libBimKitPlugin.so","server":"local","port":8080})");
    ASSERT_TRUE(config.Load(path));
    EXPECT_EQ(config.GetDllName(), "libBimKitPlugin.so");
    EXPECT_EQ(config.GetValue("server"), "local");
    // The file holds 8080 as a JSON number; the getter still gives text.
    EXPECT_EQ(config.GetValue("port"), "8080");
    EXPECT_EQ(config.GetValue("absent"), "");

    QtMessageCapture log;
    // The malformed file opens but does not parse, while the missing one fails at opening. Each
    // logs its own message once, and the library name of the earlier good load stays.
    write(path, "{not json");
    EXPECT_FALSE(config.Load(path));
    EXPECT_FALSE(config.Load(path + ".missing"));
    EXPECT_EQ(config.GetDllName(), "libBimKitPlugin.so");
    EXPECT_EQ(log.count("parse json failed:"), 1);
    EXPECT_EQ(log.count("open file "), 1);
}

// SDKConfig.json lives beside the program: each test writes it there and removes it again.
class SDKManager : public ::testing::Test {
protected:
    void SetUp() override {
        qtTestApp();
        folder = QCoreApplication::applicationDirPath();
    }
    void TearDown() override { QFile::remove(folder + "/SDKConfig.json"); }

    void configure(const QString& library) {
        // The path is made relative to the application folder because the manager resolves
        // "dllName" against it.
        write(folder + "/SDKConfig.json",
              "{\"dllName\":\"" + QDir(folder).relativeFilePath(library).toUtf8() + "\"}");
    }
    // Initialises a manager on the library and returns its plug-in's journal of that start.
    QStringList initialise(CSDKManager& manager, const QString& library, bool succeeds) {
        configure(library);
        // Loading the same library twice in one process gives the same image, so the journal found
        // through the probe is the one the manager's plug-in writes to. The probe's end does not
        // unload it.
        CPluginMgr probe;
        int id = 0;
        EXPECT_TRUE(probe.Load(library, id));
        QStringList* journal = journalOf(probe, id);
        // The library's state outlives a single manager, so entries of earlier starts must go
        // first.
        journal->clear();
        EXPECT_EQ(manager.Init(), succeeds);
        return *journal;
    }

    QString folder;
    QtMessageCapture log;
};

TEST_F(SDKManager, WiresThePluginsManagersInOrderAndEndsIt) {
    CSDKManager manager;
    const QStringList journal = initialise(manager, ZK_SDK_PLUGIN, true);
    // The plug-in's Init comes first because it creates the managers that are wired after it.
    EXPECT_EQ(journal, (QStringList{"Init", "login.SetSDKPlugin", "vxm.SetSDKPlugin", "projects.SetSDKPlugin",
                                    "messages.SetSDKPlugin", "SetWebMgr"}));
    IHalvoSDKPlugin* plugin = manager.GetSDKPlugin();
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->GetLoginMgr()->GetSDKPlugin(), plugin);
    ASSERT_TRUE(plugin->GetWebMgr());
    EXPECT_EQ(plugin->GetWebMgr()->GetSDKPlugin(), plugin);
    EXPECT_EQ(manager.GetSDKConfig()->GetDllName(), QDir(folder).relativeFilePath(ZK_SDK_PLUGIN));
    EXPECT_EQ(manager.GetPluginMgr()->GetIds(), QList<int>{1});

    // The manager's own loader gave the library id 1. Clearing the journal leaves just the calls
    // of the shutdown to compare.
    QStringList* calls = journalOf(*manager.GetPluginMgr(), 1);
    calls->clear();
    manager.UnInit();
    EXPECT_EQ(*calls, (QStringList{"UnInit", "Release"}));
    EXPECT_EQ(manager.GetSDKPlugin(), nullptr);
    // The library stays loaded after the shutdown, which also keeps the journal pointer readable
    // below.
    EXPECT_EQ(manager.GetPluginMgr()->GetIds(), QList<int>{1});
    // A second shutdown finds no plug-in and must not call it again.
    manager.UnInit();
    EXPECT_EQ(*calls, (QStringList{"UnInit", "Release"}));
}

// The web engine comes with the first web view, not with the manager's start.
TEST_F(SDKManager, StartsWithoutLoadingTheWebEngine) {
    CSDKManager manager;
    initialise(manager, ZK_SDK_PLUGIN, true);
    ASSERT_TRUE(manager.GetSDKPlugin()->GetWebMgr());
    // RTLD_NOLOAD gives a handle only when the library is already in the process. Without that
    // flag the check would load the engine itself.
    EXPECT_EQ(dlopen("libQt5WebEngineCore.so.5", RTLD_LAZY | RTLD_NOLOAD), nullptr);
    manager.UnInit();
}

TEST_F(SDKManager, PluginWithoutMessageManagerIsWiredWithoutOne) {
    CSDKManager manager;
    const QStringList journal = initialise(manager, ZK_SDK_PLUGIN_QUIET, true);
    // The same order as with the full plug-in, less the message manager's step.
    EXPECT_EQ(journal,
              (QStringList{"Init", "login.SetSDKPlugin", "vxm.SetSDKPlugin", "projects.SetSDKPlugin", "SetWebMgr"}));
    manager.UnInit();
}

TEST_F(SDKManager, EachFailingStepEndsTheStartWithItsWarning) {
    {
        // No configuration file exists yet, so this case has to run before the others write one.
        // The log is shared by all the cases, and each counts a message that no other case causes.
        CSDKManager manager;
        EXPECT_FALSE(manager.Init());
        EXPECT_EQ(log.count("open file "), 1);
        EXPECT_EQ(log.count("SDK: load config failed"), 1);
    }
    {
        // No "dllName": the application folder itself is no library.
        write(folder + "/SDKConfig.json", R"({"other":"x"})");
        CSDKManager manager;
        EXPECT_FALSE(manager.Init());
        EXPECT_EQ(log.count("SDK: load plugin failed"), 1);
        EXPECT_EQ(manager.GetPluginMgr()->GetIds(), QList<int>{});
    }
    {
        CSDKManager manager;
        initialise(manager, ZK_SDK_PLUGIN_NOENTRY, false);
        EXPECT_EQ(log.count("SDK: load instance failed"), 1);
        EXPECT_EQ(manager.GetSDKPlugin(), nullptr);
    }
    {
        CSDKManager manager;
        const QStringList journal = initialise(manager, ZK_SDK_PLUGIN_FAILS, false);
        // The journal ends at Init: no manager is wired once it has failed.
        EXPECT_EQ(journal, QStringList{"Init"});
        EXPECT_EQ(log.count("SDK: plugin init failed"), 1);
        // As its owner stops the process then, the plug-in stays set, unwired.
        ASSERT_TRUE(manager.GetSDKPlugin());
        EXPECT_EQ(manager.GetSDKPlugin()->GetWebMgr(), nullptr);
    }
}

}  // namespace

// The plug-in object as the SDK manager loads and drives it, and its message broadcaster.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include "framework/sdk/CSDKManager.h"
#include "framework/sdk/IHalvoSDKPlugin.h"
#include "framework/sdk/SDKObservers.h"
#include "framework/sdk/SDKPluginManagers.h"
#include "plugins/sdk/CMessageMgr.h"
#include "plugins/sdk/tests/SdkTestSupport.h"
#include "testing/qt/QtTestApp.h"

// Follows the plug-in object through its life and checks how its messages are spread.
// GetHalvoSDKPlugin() gives the same object on each call, and CSDKManager, led by a configuration
// file beside the program, must arrive at that object too. Init() creates the managers and
// UnInit() drops the login, project and model ones, while the message manager stays, so its
// observers are not tied to one start.
extern "C" HalvoSDK::IHalvoSDKPlugin* GetHalvoSDKPlugin();

namespace {

// Several recorders write into one list, each line as name, kind and text. The list is held by
// reference and must outlive them.
class RecordingMessages : public HalvoSDK::IMessageObserver {
public:
    explicit RecordingMessages(QStringList& log, const QString& name) : log_(log), name_(name) {}
    void OnInfo(const QString& text) override { log_ << name_ + " info " + text; }
    void OnWarn(const QString& text) override { log_ << name_ + " warn " + text; }
    void OnError(const QString& text) override { log_ << name_ + " error " + text; }

private:
    QStringList& log_;
    QString name_;
};

TEST(SdkPlugin, TheSdkManagerLoadsTheOneObjectAndItsManagersLiveFromInitToUnInit) {
    qtTestApp();
    useTemporaryConfigFolder();
    HalvoSDK::IHalvoSDKPlugin* plugin = GetHalvoSDKPlugin();
    ASSERT_EQ(plugin, GetHalvoSDKPlugin());
    EXPECT_EQ(plugin->GetVersion(), L"1.0.0");
    // Before Init() the object answers, but has no managers to give.
    EXPECT_EQ(plugin->GetLoginMgr(), nullptr);
    EXPECT_EQ(plugin->GetWebMgr(), nullptr);

    const QString folder = QCoreApplication::applicationDirPath();
    {
        // The block closes the file, so its content is written before Init() reads it.
        QFile config(folder + "/SDKConfig.json");
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // The library is named relative to the program's folder.
        config.write(R"({"dllName":")" + QDir(folder).relativeFilePath(ZK_BIMKIT_PLUGIN).toUtf8() + "\"}");
    }
    HalvoSDK::CSDKManager manager;
    ASSERT_TRUE(manager.Init());
    // Needed only while Init() runs; removed so that no other program started from this folder
    // picks it up.
    QFile::remove(folder + "/SDKConfig.json");
    ASSERT_EQ(manager.GetSDKPlugin(), plugin);
    ASSERT_NE(plugin->GetLoginMgr(), nullptr);
    EXPECT_EQ(plugin->GetLoginMgr()->GetSDKPlugin(), plugin);
    EXPECT_EQ(plugin->GetProjectInfoMgr()->GetSDKPlugin(), plugin);
    EXPECT_EQ(plugin->GetVxmMgr()->GetSDKPlugin(), plugin);
    EXPECT_EQ(plugin->GetMessageMgr()->GetSDKPlugin(), plugin);
    EXPECT_NE(plugin->GetWebMgr(), nullptr);
    EXPECT_NE(plugin->GetLoginMgr()->GetLoginActor(), nullptr);

    // Kept from before UnInit() to show that the very same message manager is still there
    // afterwards.
    HalvoSDK::IMessageMgr* messages = plugin->GetMessageMgr();
    manager.UnInit();
    EXPECT_EQ(plugin->GetLoginMgr(), nullptr);
    EXPECT_EQ(plugin->GetProjectInfoMgr(), nullptr);
    EXPECT_EQ(plugin->GetVxmMgr(), nullptr);
    EXPECT_EQ(plugin->GetMessageMgr(), messages);
    // A repeated UnInit() without an Init() between also succeeds.
    EXPECT_TRUE(plugin->UnInit());

    // A second start replaces every manager.
    ASSERT_TRUE(plugin->Init());
    EXPECT_NE(plugin->GetLoginMgr(), nullptr);
    EXPECT_TRUE(plugin->UnInit());
}

TEST(MessageMgr, BroadcastsEachKindToEveryObserverOnce) {
    HalvoPlugin::CMessageMgr messages;
    messages.Info("nobody listens");

    QStringList log;
    RecordingMessages first(log, "first");
    RecordingMessages second(log, "second");
    messages.AddObserver(&first);
    // Added twice on purpose: each message must still reach it once.
    messages.AddObserver(&first);
    messages.AddObserver(&second);
    messages.Info("i");
    messages.Warn("w");
    messages.Error("e");
    // The order in which observers are told is not part of the check. Two observers with three
    // kinds each give six lines.
    log.sort();
    EXPECT_EQ(log, (QStringList{"first error e", "first info i", "first warn w", "second error e",
                                "second info i", "second warn w"}));

    log.clear();
    // One removal is enough, although the observer was added twice.
    messages.RemoveObserver(&first);
    messages.Info("again");
    EXPECT_EQ(log, QStringList{"second info again"});
}

}  // namespace

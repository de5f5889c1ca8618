// The plug-in's entry: its managers, the names it offers in the reflection
// registry while it is loaded, and its id.
#include <QLibrary>
#include <QPalette>
#include <QWidget>

#include "framework/kernel/IBizMgr.h"
#include "framework/kernel/IFramework.h"
#include "framework/kernel/IFuncPlug.h"
#include "framework/kernel/IReflectObject.h"
#include "plugins/biz/tests/BizPlugFixture.h"

namespace {

// The registry tells upper from lower case, so these must be spelt exactly as they are registered.
const char* const kFrameCommands[] = {"MINSZFRAME", "MAXSZFRAME", "CLOSEFRAME", "ACTIVEFRAME", "Create3DModelJob"};
const char* const kManagers[] = {"BIZHOST_MGR",  "BIZSCENEMGR",  "CIMNETWORK_MGR", "FloorInfoMgr",
                                 "BizVirObjMgr", "MessageBoxMgr"};
const char* const kProjectManagers[] = {"PROJECTPROXYMGR", "BIZUNDOREDOMGR"};

// Unloading the plug-in, after every test: its managers and names are gone.
class UnloadCheck : public ::testing::Environment {
public:
    // GoogleTest calls this once after the last test, and it owns and deletes the registered
    // environment. Unloading has to wait until then because the tests share the loaded plug-in.
    void TearDown() override {
        // Must come before the lookups: the names found by the registration test have to give null
        // from here on.
        QORA::GetFramework()->GetFuncPlugMgr()->UnloadAll();
        for (const char* name : kManagers)
            EXPECT_EQ(QORA::GetFramework()->GetMgrObject(name), nullptr) << name;
        for (const char* name : kProjectManagers)
            EXPECT_EQ(QORA::GetFramework()->GetMgrObject(name), nullptr) << name;
    }
};
::testing::Environment* const unloadCheck = ::testing::AddGlobalTestEnvironment(new UnloadCheck);

}  // namespace

TEST_F(BizPlug, RegistersItsManagersAndFrameCommands) {
    for (const char* name : kManagers) EXPECT_NE(QORA::GetFramework()->GetMgrObject(name), nullptr) << name;
    for (const char* name : kProjectManagers)
        EXPECT_NE(QORA::GetFramework()->GetMgrObject(name), nullptr) << name;
    for (const char* name : kFrameCommands) EXPECT_NE(QORA::GetReflectObject(name), nullptr) << name;
    EXPECT_EQ(QORA::GetReflectObject("minszframe"), nullptr) << "names are case-sensitive";
}

TEST_F(BizPlug, EachEntryCallMakesAPlugInOfTheFixedId) {
    QLibrary library(ZK_BIZ_PLUG);
    // resolve loads the library if need be and gives null when the symbol is not found; the
    // assertion then prints the library's own error.
    auto entry = reinterpret_cast<QORA::GetFuncPlugFunc>(library.resolve("GetFuncPlug"));
    ASSERT_NE(entry, nullptr) << library.errorString().toStdString();
    // Each call hands out a new object that the caller must release, hence the two Release calls
    // at the end. The id belongs to the plug-in and is the same for both.
    QORA::IFuncPlug* first = entry();
    QORA::IFuncPlug* second = entry();
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetGuid(), "{280B6E56-B215-4087-9FC4-E4E9F960BD28}");
    EXPECT_EQ(second->GetGuid(), first->GetGuid());
    first->Release();
    second->Release();
}

TEST_F(BizPlug, WithoutTheEngineTheMainWindowIsShownEmpty) {
    QWidget* window = Biz()->GetViewContext()->GetMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(Biz()->GetViewContext()->GetCentralWidget(), nullptr);
    EXPECT_EQ(window->minimumSize(), QSize(1280, 768));
    // The size given at the start, 1300 x 800, lies just above the minimum of 1280 x 768, so the
    // minimum does not change it.
    EXPECT_EQ(window->geometry(), QRect(100, 50, 1300, 800));
    // No engine: no wait, and the ground stays transparent.
    EXPECT_EQ(window->palette().color(QPalette::Window).alpha(), 0);
}

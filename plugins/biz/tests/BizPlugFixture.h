#pragma once

#include <gtest/gtest.h>

#include <QQuickView>

#include <functional>
#include <string>

#include "plugins/biz/IBizUtil.h"
#include "plugins/biz/IMessageBoxMgr.h"

namespace BIZHUB {
class IBizMgr;
}

// The business plug-in loaded alone through the kernel on a virtual X server,
// once for the program: its main window is shown without the engine.
class BizPlug : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    // Fails the test on any warning the plug-in or its QML gave.
    void TearDown() override;

    static BIZHUB::IBizMgr* Biz();
    static BIZHUB::IBizUtil* Util();
    static BIZHUB::IMessageBoxMgr* Boxes();
    // Clicks the QML item of that object name in the box view once it is shown.
    static void ClickWhenShown(const QString& objectName);
    // Then runs the action.
    static void WhenShown(const QString& objectName, const std::function<void()>& action);
    static void Click(QQuickView* view, const QString& objectName);
};

// Counts the open and close notices of dialogs and boxes.
struct DialogCounter : BIZHUB::BizUtilObserver {
    void OnDialogOpen() override { ++opened; }
    void OnDialogClose() override { ++closed; }
    int opened = 0;
    int closed = 0;
};

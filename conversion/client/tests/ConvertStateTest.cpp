/*
 * Checks the state object from both sides: through QML bindings and functions that read and write
 * its properties, and through signal spies that count change notifications.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>

#include <memory>

#include "conversion/client/CVXMConvertState.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"

using VXMConvertCommon::CVXMConvertState;

namespace {

// The shown string joins four properties with bars, so one comparison covers them all and also
// proves that the binding was re-evaluated.
const char* const kShownState = R"(
import QtQml 2.15
import VXMConvertCommon 1.0
QtObject {
    property string shown: item.name + "|" + item.uid + "|" + item.convertState + "|" + item.isLevelModel
    property bool converted: item.convertState === CVXMConvertState.Converted
    function rename(text) { item.name = text }
    function fail() { item.convertState = CVXMConvertState.ConvertFailed }
}
)";

struct QmlView
{
    QmlView() {
        // Registration gives QML the enum names, such as CVXMConvertState.Converted, while
        // forbidding it to create the object.
        qmlRegisterUncreatableType<CVXMConvertState>("VXMConvertCommon", 1, 0, "CVXMConvertState",
                                                     "made by the conversion's users");
        // Set before the document loads: uid has no change signal, so a later value would not
        // refresh the binding.
        state.setUid("uid-1");
        engine.rootContext()->setContextProperty("item", &state);
        QQmlComponent component(&engine);
        component.setData(kShownState, QUrl("qrc:/ShownState.qml"));
        root.reset(component.create());
        errors = component.errorString();
    }

    QString shown() const { return root->property("shown").toString(); }

    // The application comes before the engine.
    QApplication& app = qtTestApp();
    QtMessageCapture messages;
    // Members are destroyed in reverse order: the QML root first, then the engine, then the state
    // its context refers to.
    CVXMConvertState state{nullptr};
    QQmlEngine engine;
    std::unique_ptr<QObject> root;
    QString errors;
};

}  // namespace

TEST(ConvertState, QmlReadsAndWritesItsProperties) {
    QmlView view;
    ASSERT_TRUE(view.root) << view.errors.toStdString();
    // The name is still empty, and the enum joins the string as its number, 0 for Waiting.
    EXPECT_EQ(view.shown(), "|uid-1|0|false");

    view.state.setName("tower");
    view.state.setConvertState(CVXMConvertState::ConvertState::Converted);
    view.state.setIsLevelModel(true);
    EXPECT_EQ(view.shown(), "tower|uid-1|2|true");
    EXPECT_TRUE(view.root->property("converted").toBool());

    // Parameters of a QML function without type annotations are passed as QVariant, hence the
    // argument type.
    QMetaObject::invokeMethod(view.root.get(), "rename", Q_ARG(QVariant, "block"));
    QMetaObject::invokeMethod(view.root.get(), "fail");
    EXPECT_EQ(view.state.name(), "block");
    EXPECT_EQ(view.state.convertState(), CVXMConvertState::ConvertState::ConvertFailed);
    EXPECT_FALSE(view.root->property("converted").toBool());
    // QML reports binding and type errors as messages rather than failing the call, so an empty
    // capture is part of the check.
    EXPECT_TRUE(view.messages.messages().empty()) << view.messages.messages().front().text.toStdString();
}

TEST(ConvertState, SettersSignalOnlyAChange) {
    qtTestApp();
    CVXMConvertState state(nullptr);
    EXPECT_TRUE(state.IsVXMProj());
    EXPECT_EQ(state.attathInfo()->byte, 0);
    QSignalSpy names(&state, &CVXMConvertState::nameChanged);
    QSignalSpy states(&state, &CVXMConvertState::convertStateChanged);
    QSignalSpy levels(&state, &CVXMConvertState::isLevelModelChanged);
    state.setName("a");
    state.setName("a");
    // Waiting is the initial value, so this emits nothing; of the three calls only the first
    // change to Converting counts. The level flag works alike, starting at false.
    state.setConvertState(CVXMConvertState::ConvertState::Waiting);
    state.setConvertState(CVXMConvertState::ConvertState::Converting);
    state.setConvertState(CVXMConvertState::ConvertState::Converting);
    state.setIsLevelModel(false);
    state.setIsLevelModel(true);
    state.setIsVXMProj(false);
    EXPECT_EQ(names.count(), 1);
    EXPECT_EQ(states.count(), 1);
    EXPECT_EQ(levels.count(), 1);
    EXPECT_FALSE(state.IsVXMProj());
}

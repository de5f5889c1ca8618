// Native-model conversions started at once, each in a converter of its own.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QUuid>

#include <map>
#include <vector>

#include "conversion/client/CZKGConvert.h"
#include "testing/qt/QtTestApp.h"

using VXMConvertCommon::CZKGConvert;

// Starts two native-model conversions back to back through one CZKGConvert and gathers, per
// component, the reply states and the number of ended sessions. Each component has a fresh GUID,
// so the two maps keep their signals apart. The test first waits until both sessions have ended,
// and only then looks at the replies.
TEST(ZkgConvert, EachComponentRunsAtOnceAndReportsItsReplyAndSessionEnd) {
    qtTestApp();
    CZKGConvert convert;
    convert.Init();
    std::map<QString, std::vector<int>> replies;
    std::map<QString, int> ended;
    QObject::connect(&convert, &CZKGConvert::readyConvertZkg,
                     [&](const QString& comp, const QJsonArray& files, int state) {
                         EXPECT_TRUE(files.isEmpty());
                         replies[comp].push_back(state);
                     });
    QObject::connect(&convert, &CZKGConvert::sessionDisconnected, [&](const QString& uid) { ++ended[uid]; });
    const QStringList comps = {QUuid::createUuid().toString(QUuid::WithoutBraces),
                               QUuid::createUuid().toString(QUuid::WithoutBraces)};
    // Neither BIM project is in the converter's store.
    for (const QString& comp : comps)
        emit convert.convertZkg(comp, QUuid::createUuid().toString(QUuid::WithoutBraces), {"outline"}, true);
    ASSERT_TRUE(waitUntil([&] { return ended[comps[0]] > 0 && ended[comps[1]] > 0; }, 120000));
    // Comparing the whole vector also checks the count: a progress state before the 3, or a second
    // reply, fails the test.
    for (const QString& comp : comps) EXPECT_EQ(replies[comp], std::vector<int>{3}) << comp.toStdString();
    convert.UnInit();
}

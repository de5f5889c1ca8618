// The rows of the server-conversion dialog and the conversion tips of the
// project cards: ownership, look-ups, the state codes' looks and the tip texts.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

#include "plugins/home/CGridViewData.h"
#include "plugins/home/CGridViewListModel.h"
#include "plugins/home/CServiceConvertMgr.h"
#include "plugins/home/CVxmConvertModel.h"
#include "testing/TempDir.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"

namespace {

using HalvoEditor::CServiceConvertMgr;
using HalvoEditor::CVxmConvertData;
using HalvoEditor::CVxmConvertModel;

// The row is a heap object without a parent, so whoever takes it has to free it. The tests here
// hand it to a model and free only the row that RemoveData gives back.
CVxmConvertData* Item(const QString& guid, const QString& name, int state) {
    auto* item = new CVxmConvertData;
    item->setGuid(guid);
    item->setName(name);
    item->setState(state);
    return item;
}

TEST(VxmConvertModel, ListsItsRowsUnderOneRoleAndFindsTheFirstOfAGuid) {
    CVxmConvertModel model;
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.getCount(), 0);
    EXPECT_EQ(model.getValidCount(), 0);
    // In an empty model index(0) is already an invalid index, so data must answer it with an
    // invalid value and not reach for a row.
    EXPECT_FALSE(model.data(model.index(0), Qt::UserRole).isValid());
    EXPECT_EQ(model.roleNames(), (QHash<int, QByteArray>{{Qt::UserRole, "listData"}}));

    auto* fresh = new CVxmConvertData;
    // The defaults matter to the setter test below, since setting the same values again must not
    // notify. State 0 is also the code shown as a finished conversion, so a row made without a
    // state reads as converted.
    EXPECT_EQ(fresh->sort(), -1);
    EXPECT_EQ(fresh->state(), 0);
    EXPECT_EQ(fresh->process(), 0.0);
    delete fresh;

    QSignalSpy inserted(&model, &CVxmConvertModel::rowsInserted);
    CVxmConvertData* first = Item("a", "Hall", 0);
    // The twin shares the guid "a" but has another name and state, so the look-ups below show
    // which of the two rows was found.
    CVxmConvertData* twin = Item("a", "Hall copy", 5);
    model.AddData(first);
    model.AddData(twin);
    model.AddData(Item("b", "Tower", 5));
    EXPECT_EQ(inserted.size(), 3);
    // The row travels through the role as a QObject pointer, so it is compared by identity and not
    // by its fields.
    EXPECT_EQ(model.data(model.index(1), Qt::UserRole).value<QObject*>(), twin);
    EXPECT_FALSE(model.data(model.index(1), Qt::DisplayRole).isValid());
    // Of the states 0, 5 and 5 only the 0 counts as valid, which leaves one row.
    EXPECT_EQ(model.getValidCount(), 1);
    EXPECT_EQ(model.getValidName(0), "Hall");
    EXPECT_EQ(model.getValidName(2), "") << "a queued row offers nothing to replace";
    EXPECT_EQ(model.getName(2), "Tower");
    // Index 3 is one past the last row and -1 lies before the first; both must give an empty name.
    EXPECT_EQ(model.getName(3), "");
    EXPECT_EQ(model.getName(-1), "");
    EXPECT_EQ(model.FindData("a"), first);
    EXPECT_EQ(model.FindData("c"), nullptr);

    // Only the first match leaves the model, so the twin becomes the row that "a" finds. The
    // unique_ptr frees the removed row.
    std::unique_ptr<CVxmConvertData> removed(model.RemoveData("a"));
    EXPECT_EQ(removed.get(), first) << "the caller owns a removed row";
    EXPECT_EQ(model.FindData("a"), twin);
    EXPECT_EQ(model.RemoveData("c"), nullptr);

    QSignalSpy reset(&model, &CVxmConvertModel::modelReset);
    // The two rows still listed, the twin and "Tower", give way to the single new one, announced
    // by one model reset.
    model.ResetData({Item("d", "New", 0)});
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(model.getCount(), 1);
    EXPECT_EQ(model.getName(0), "New");
}

TEST(VxmConvertModel, ASetterNotifiesOnlyAChange) {
    CVxmConvertData item;
    QSignalSpy process(&item, &CVxmConvertData::processChanged);
    QSignalSpy sort(&item, &CVxmConvertData::sortChanged);
    // 0.0 and -1 are the values a new item starts with, so neither call is a change.
    item.setProcess(0.0);
    item.setSort(-1);
    EXPECT_TRUE(process.isEmpty());
    EXPECT_TRUE(sort.isEmpty());
    // The step from 0.0 to 0.4 notifies and the repeated 0.4 does not, hence one signal from two
    // calls.
    item.setProcess(0.4);
    item.setProcess(0.4);
    item.setSort(2);
    EXPECT_EQ(process.size(), 1);
    EXPECT_EQ(sort.size(), 1);
}

TEST(VxmConvertModel, EachStateCodeHasItsImageAndText) {
    struct Case {
        int state;
        const char* image;
        const char* text;
    };
    const Case cases[] = {
        {0, "qrc:/images/pop_bt_ic_prosperity.png", "vxm转换成功"},
        {1, "qrc:/images/pop_bt_ic_translation.png", "vxm解包排队中,"},
        {4, "qrc:/images/pop_bt_ic_update.png", "vxm上传中"},
        {5, "qrc:/images/pop_bt_ic_translation.png", "vxm服务器转换排队中,"},
        {6, "qrc:/images/card_ic_transition.png", "vxm服务器转换中"},
        {7, "qrc:/images/pop_bt_ic_defeat.png", "vxm本地解包失败"},
        {8, "qrc:/images/pop_bt_ic_defeat.png", "vxm上传失败"},
        {9, "qrc:/images/pop_bt_ic_defeat.png", "vxm转换失败"},
        {12, "qrc:/images/pop_bt_ic_prosperity.png", ""},
    };
    for (const Case& c : cases) {
        // A new item for each case keeps the look of the previous code from passing for this one.
        // For code 0 the state proves nothing, as an item starts with it, so there the image and
        // text carry the check.
        CVxmConvertData item;
        CServiceConvertMgr::SetConvertDataState(c.state, &item);
        EXPECT_EQ(item.state(), c.state);
        EXPECT_EQ(item.image(), c.image) << c.state;
        EXPECT_EQ(item.pointText(), QString::fromUtf8(c.text)) << c.state;
    }
}

TEST(VxmConvertModel, TheServicesStatusTextsMapOntoStateCodes) {
    qtTestApp();
    // The capture has to exist before the loop, or the message logged for "7" would be missed.
    QtMessageCapture log;
    // "6" is a known text for the queued code 5, while "7" ends at the same 5 as a fallback. Only
    // the log line checked below tells the two apart.
    const std::pair<const char*, int> cases[] = {{"2", 0}, {"3", 6}, {"4", 9}, {"6", 5}, {"7", 5}, {"", 5}};
    for (const auto& [status, state] : cases)
        EXPECT_EQ(CServiceConvertMgr::ConvertServiceStateToLocal(status), state);
    EXPECT_EQ(log.count("convertServiceStateToLocal faild status: 7"), 1);
}

TEST(VxmConvertModel, OnlyTheTextOneInWebConvertJsonSwitchesTheFeatureOn) {
    qtTestApp();
    // The number 1 does not count, because the value has to be the string "1". A null content
    // stands for a folder without the file.
    const std::pair<const char*, bool> cases[] = {{R"({"using":"1"})", true},
                                                  {R"({"using":1})", false},
                                                  {R"({"using":"0"})", false},
                                                  {"not json", false},
                                                  {nullptr, false}};
    for (const auto& [content, on] : cases) {
        // Each case gets its own folder, so a file written for an earlier one cannot switch the
        // feature on.
        TempDir app("web-convert");
        if (content) app.write("WebConvert.json", content);
        CServiceConvertMgr conversions(QString::fromStdString(app.path().string()));
        EXPECT_EQ(conversions.isVisible(), on) << (content ? content : "no file");
    }
}

TEST(ProjectCardTips, SayHowManyConvertTheFirstOnesPlaceAndTheFailures) {
    using HalvoEditor::CGridViewListModel;
    CGridViewListModel cards;
    for (const char* guid : {"a", "b", "c", "d", "e"}) {
        auto* card = new HalvoEditor::CGridViewData;
        card->setGuid(guid);
        cards.addProjectInfo(card);
    }
    const int failed = CGridViewListModel::ConvertFailed;
    // Each number stands for one file: 0 is converting now, a positive number is its place in the
    // queue, and the failed code marks a failure. For "b" with {4, 2} the tip names place 2, so
    // the smallest place counts and not the first listed. For "d" the two failures are left out of
    // the converting count, giving 1 converting and 2 failed.
    cards.SetConvertTips({{"a", {0, 3}}, {"b", {4, 2}}, {"c", {failed}}, {"d", {2, failed, failed}}});
    EXPECT_EQ(cards.getDataByGuid("a")->tipText(), "共有2个文件转化中,\n你的第一个文件转换中");
    EXPECT_EQ(cards.getDataByGuid("b")->tipText(), "共有2个文件转化中,\n你的第一个文件排在第2位.");
    EXPECT_EQ(cards.getDataByGuid("c")->tipText(), "1个文件转换失败");
    EXPECT_EQ(cards.getDataByGuid("d")->tipText(),
              "共有1个文件转化中,\n你的第一个文件排在第2位.\n2个文件转换失败");
    EXPECT_EQ(cards.getDataByGuid("e")->tipText(), "");
    // An empty map must also clear the tips set before, not just leave cards it does not name
    // untouched.
    cards.SetConvertTips({});
    EXPECT_EQ(cards.getDataByGuid("a")->tipText(), "");
}

}  // namespace

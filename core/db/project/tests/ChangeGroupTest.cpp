// The change group: what a save writes and what a recovery puts back.
#include <gtest/gtest.h>

#include "core/db/project/CZKDBChangeGroup.h"

namespace {

using ZKSmartDB::CZKDBChangeGroup;
using ZKSmartFormat::SZKFTGuid;

// Needs no members, because the tests compare the addresses the group holds and never look into
// the objects.
struct Item {};

// n must be a single digit: it completes the last group of the text, which has twelve places and
// eleven zeros already. 10 would make the text one character too long.
SZKFTGuid guidNo(int n)
{
    SZKFTGuid guid;
    guid.SetText(L"00000000-0000-0000-0000-00000000000" + std::to_wstring(n));
    return guid;
}

// An object is in created or in changed, not in both. Marking a created one swaps in the new
// pointer and leaves it in created; creating a marked one moves it out of changed.
TEST(ChangeGroup, ACreatedObjectStaysCreatedWhenMarkedAndCreatingDropsTheChange)
{
    CZKDBChangeGroup<Item> group;
    Item first, second;
    group.Create(guidNo(1), &first);
    group.Mark(guidNo(1), &second);
    EXPECT_EQ(group.created.at(guidNo(1)), &second);
    EXPECT_TRUE(group.changed.empty());

    group.Mark(guidNo(2), &first);
    group.Create(guidNo(2), &first);
    EXPECT_EQ(group.created.count(guidNo(2)), 1u);
    EXPECT_TRUE(group.changed.empty());
}

TEST(ChangeGroup, ARecoveredObjectReturnsToWhereItWasRemovedFrom)
{
    // The last two numbers are the sizes of created and changed after the recovery. An object in
    // neither list before its removal must end in neither.
    const struct {
        const char* name;
        bool create, mark;
        std::size_t created, changed;
    } cases[] = {
        {"created", true, false, 1, 0},
        {"changed", false, true, 0, 1},
        {"untouched", false, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CZKDBChangeGroup<Item> group;
        Item item;
        if (c.create)
            group.Create(guidNo(1), &item);
        if (c.mark)
            group.Mark(guidNo(1), &item);
        // The second GUID is kept as the value of the removed entry. Where the object came from is
        // kept apart, in origin, and both must be emptied by the recovery.
        group.Remove(guidNo(1), guidNo(9));
        EXPECT_EQ(group.removed.at(guidNo(1)), guidNo(9));
        EXPECT_TRUE(group.created.empty() && group.changed.empty());

        ASSERT_TRUE(group.Recover(guidNo(1), &item));
        EXPECT_TRUE(group.removed.empty());
        EXPECT_TRUE(group.origin.empty());
        EXPECT_EQ(group.created.size(), c.created);
        EXPECT_EQ(group.changed.size(), c.changed);
        // A second recovery finds no removed entry and must report false.
        EXPECT_FALSE(group.Recover(guidNo(1), &item));
    }
}

TEST(ChangeGroup, ForgetAndClearLeaveNothing)
{
    CZKDBChangeGroup<Item> group;
    Item item;
    group.Create(guidNo(1), &item);
    group.Mark(guidNo(2), &item);
    group.Remove(guidNo(2), guidNo(9));
    // Object 2 was marked and then removed, so its traces are in removed and origin. Forgetting it
    // drops both, which is why it can no longer be recovered. Object 1 stays created until Clear.
    group.Forget(guidNo(2));
    EXPECT_TRUE(group.removed.empty() && group.origin.empty() && group.changed.empty());
    EXPECT_FALSE(group.Recover(guidNo(2), &item));
    group.Clear();
    EXPECT_TRUE(group.created.empty());
}

}  // namespace

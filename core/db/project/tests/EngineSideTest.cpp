// The project manager's engine side: managers made once, released in two steps.
#include <gtest/gtest.h>

#include "core/db/project/CZKDBDrawMgr.h"
#include "core/db/project/CZKDBEngineSide.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/db/project/CZKDBUpdateMgr.h"

namespace {

using namespace ZKSmartDB;

TEST(EngineSide, MakesItsManagersOnceAndReleasesTheUpdateManagerFirst)
{
    CZKDBProjMgr owner;
    CZKDBEngineSide side;
    // Before a context is set there is nothing to make the managers with, and both getters give
    // null.
    EXPECT_EQ(side.GetDrawMgr(), nullptr);
    EXPECT_EQ(side.GetUpdateMgr(), nullptr);

    // The engine context may be null; the managers are made all the same and pass the null on.
    side.SetContext(nullptr, &owner);
    CZKDBDrawMgr* draw = side.GetDrawMgr();
    CZKDBUpdateMgr* update = side.GetUpdateMgr();
    ASSERT_NE(draw, nullptr);
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(draw->GetContext(), nullptr);
    // Setting the context again must keep the same objects, because callers may still hold their
    // pointers.
    side.SetContext(nullptr, &owner);
    EXPECT_EQ(side.GetDrawMgr(), draw);
    EXPECT_EQ(side.GetUpdateMgr(), update);

    // The draw manager has to outlive the update manager, so it is released in a separate second
    // step.
    side.ReleaseUpdateMgr();
    EXPECT_EQ(side.GetUpdateMgr(), nullptr);
    EXPECT_EQ(side.GetDrawMgr(), draw);
    side.ReleaseDrawMgr();
    EXPECT_EQ(side.GetDrawMgr(), nullptr);
}

}  // namespace

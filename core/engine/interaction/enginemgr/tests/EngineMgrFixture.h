#pragma once

#include <string>

#include "core/engine/interaction/enginemgr/CZKUNEngineMgr.h"
#include "core/engine/interaction/player/tests/NavigationFixture.h"

// A started engine (headless, 1/60 s per frame) with its startup world set up,
// and the context's engine manager.
class EngineMgrTest : public NavigationTest {
protected:
    void SetUp() override {
        NavigationTest::SetUp();
        m_mgr = dynamic_cast<ZKSmartUnigine::CZKUNEngineMgr*>(m_context->GetEngineMgr());
        ASSERT_TRUE(m_mgr);
    }
    // Loads the world and runs the frame that sets it up.
    void Load(const std::string& name, const std::string& nodes = "") {
        WriteWorld(name, nodes);
        m_context->LoadWorld(std::wstring(name.begin(), name.end()));
        Frame();
    }

    ZKSmartUnigine::CZKUNEngineMgr* m_mgr = nullptr;
};

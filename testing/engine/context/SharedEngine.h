#pragma once

// One headless engine for a whole test program: started on a data folder of
// its own before the first test, stopped after the last. Include it in the
// programs that use it only. A program compiled with
// ZK_SHARED_ENGINE_NULL_VIDEO runs it on the null video backend (no GL).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testing/TempDir.h"
#include "testing/engine/context/HeadlessContext.h"

namespace sharedengine {

struct Holder
{
    TempDir data{"zk-engine"};
    std::unique_ptr<HeadlessContext> context;
};

inline Holder& holder()
{
    static Holder instance;
    return instance;
}

class Environment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        holder().data.write("Data/readme.txt", "engine data of a test program");
        std::vector<std::string> options;
#ifdef ZK_SHARED_ENGINE_NULL_VIDEO
        options = {"-video_app", "null"};
#endif
        holder().context = std::make_unique<HeadlessContext>(holder().data.file("Data") + "/", options);
        ASSERT_TRUE(holder().context->IsStarted());
    }
    void TearDown() override { holder().context.reset(); }
};

inline ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace sharedengine

inline HeadlessContext& SharedEngine()
{
    return *sharedengine::holder().context;
}

// The engine's data folder, with a final "/".
inline std::string EngineDataFolder()
{
    return sharedengine::holder().data.file("Data") + "/";
}

// Writes a file below the engine's data folder ("Data/<relative>").
inline void WriteEngineData(const std::string& relative, const std::string& content)
{
    sharedengine::holder().data.write("Data/" + relative, content);
}

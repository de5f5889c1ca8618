/*
 * Checks the engine's basic types one by one: shared handles, aligned memory, log handlers, GUIDs,
 * variants and member callbacks. The helper classes count deletions and record calls, so that
 * ownership and argument passing can be seen from outside.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/engine/Base.h"
#include "testing/engine/LogCapture.h"

using namespace Unigine;

namespace {

struct Shape {
    virtual ~Shape() = default;
};
struct Circle : Shape {
    explicit Circle(int* deaths_) : deaths(deaths_) {}
    ~Circle() override { ++*deaths; }
    // Points at the test's own counter, which must outlive the object because the destructor
    // writes to it.
    int* deaths;
};
struct Square : Shape {};

class Receiver {
public:
    void none() { ++calls; }
    void one(int value) { last = value; }
    void command(int argc, char** argv) {
        last = argc;
        word = argv[0];
    }
    int calls = 0;
    int last = 0;
    std::string word;
};

}  // namespace

TEST(EnginePtr, DestroyEmptiesEveryHandleAndUpCastsShareTheObject) {
    int deaths = 0;
    Ptr<Circle> circle = Ptr<Circle>::adopt(new Circle(&deaths));
    Ptr<Shape> shape = circle;
    Ptr<Circle> copy = circle;
    EXPECT_TRUE(shape == circle);
    EXPECT_TRUE(shape.dynamicAs<Circle>().isValid());
    EXPECT_FALSE(shape.dynamicAs<Square>().isValid());

    // Deletes at once although two other handles still refer to the object; those must then read
    // as null instead of dangling.
    copy.destroy();
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(circle.isValid());
    EXPECT_FALSE(shape);
    EXPECT_EQ(shape.get(), nullptr);
    // Clearing handles that destroy() has emptied must not delete a second time, so the count
    // stays 1.
    circle.clear();
    shape.clear();
    EXPECT_EQ(deaths, 1);
}

TEST(EnginePtr, TheLastHandleDeletesTheObject) {
    int deaths = 0;
    {
        // The object is created as a Circle but held only through Shape handles, so its deletion
        // has to reach Circle's destructor.
        Ptr<Shape> a = Ptr<Circle>::adopt(new Circle(&deaths));
        Ptr<Shape> b = a;
        a.clear();
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(EngineMemory, BlocksAreSixteenByteAligned) {
    // Sizes 1, 17 and 1000 are not multiples of 16, so the alignment cannot come from the size.
    for (size_t size : {size_t(1), size_t(17), size_t(1000)}) {
        void* block = Memory::allocate(size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        Memory::deallocate(block);
    }
}

TEST(EngineLog, LinesReachTheHandlersWithTheirLevel) {
    const LogCapture expected;
    std::string seen;
    int level = -1;
    const int id = Log::addHandler([&](int l, const char* text) {
        level = l;
        seen = text;
    });
    Log::fatal("stop %d\n", 7);
    EXPECT_EQ(level, Log::FATAL);
    EXPECT_EQ(seen, "stop 7\n");
    Log::removeHandler(id);
    // The removed handler must not run again: seen keeps the earlier text.
    Log::message("after\n");
    EXPECT_EQ(seen, "stop 7\n");
}

TEST(EngineGuid, TextFormAndValidity) {
    UGUID guid;
    EXPECT_FALSE(guid.isValid());
    const char* text = "0123abcd-4567-89ef-0123-456789abcdef";
    // Upper case digits are accepted, and getString() gives them back in lower case.
    EXPECT_EQ(guid.setString("0123ABCD-4567-89EF-0123-456789ABCDEF"), 1);
    EXPECT_STREQ(guid.getString(), text);
    EXPECT_TRUE(guid == UGUID(text));
    // Empty, one digit short, one digit long, a wrong separator and a digit that is not
    // hexadecimal.
    for (const char* bad :
         {"", "0123abcd-4567-89ef-0123-456789abcde", "0123abcd-4567-89ef-0123-456789abcdef0",
          "0123abcd_4567-89ef-0123-456789abcdef", "0123abcg-4567-89ef-0123-456789abcdef"}) {
        // Starts from a valid value, so a failed parse must clear it and not leave the old GUID
        // standing.
        UGUID parsed(text);
        EXPECT_EQ(parsed.setString(bad), 0) << bad;
        EXPECT_FALSE(parsed.isValid()) << bad;
    }
    const UGUID a = UGUID::generate(), b = UGUID::generate();
    EXPECT_TRUE(a.isValid());
    EXPECT_NE(a, b);
    EXPECT_TRUE(a < b || b < a);
    // 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(std::string(a.getString()).size(), 36u);
}

TEST(EngineVariable, HoldsEachTypeAndConvertsNumbers) {
    EXPECT_EQ(Variable(2.5f).getType(), Variable::FLOAT);
    EXPECT_EQ(Variable(2.5f).getInt(), 2);
    EXPECT_DOUBLE_EQ(Variable(7).getDouble(), 7.0);
    // 2 to the 40th does not fit 32 bits, so a detour through int would show.
    EXPECT_EQ(Variable(1ll << 40).getLong(), 1ll << 40);
    EXPECT_EQ(Variable(Math::dvec3(1, 2, 3)).getType(), Variable::DVEC3);
    EXPECT_EQ(Variable(Math::dvec3(1, 2, 3)).getDVec3(), Math::dvec3(1, 2, 3));
    // Numbers convert, but vectors do not: asking a dvec3 for a vec3 gives the default one.
    EXPECT_EQ(Variable(Math::dvec3(1, 2, 3)).getVec3(), Math::vec3());
    EXPECT_STREQ(Variable("name").getString(), "name");
    EXPECT_STREQ(Variable(3).getString(), "");
    EXPECT_EQ(Variable(Math::quat(1, 0, 0, 0)).getQuat(), Math::quat(1, 0, 0, 0));
}

TEST(EngineCallback, MembersTakeTheirArgumentsFromPointers) {
    Receiver receiver;
    CallbackBase* none = MakeCallback(&receiver, &Receiver::none);
    CallbackBase* one = MakeCallback(&receiver, &Receiver::one);
    CallbackBase* command = MakeCallback(&receiver, &Receiver::command);
    EXPECT_EQ(none->getNumArgs(), 0);
    EXPECT_EQ(command->getNumArgs(), 2);
    none->run();
    // The number travels in the pointer's own bits, not behind an address.
    one->run(reinterpret_cast<void*>(intptr_t(42)));
    EXPECT_EQ(receiver.calls, 1);
    EXPECT_EQ(receiver.last, 42);
    char word[] = "world_load";
    char* argv[] = {word};
    command->run(reinterpret_cast<void*>(intptr_t(1)), argv);
    EXPECT_EQ(receiver.last, 1);
    EXPECT_EQ(receiver.word, "world_load");
    // The callbacks belong to the caller, who has to delete them.
    delete none;
    delete one;
    delete command;
}

/*
 * Checks which factory the reflect registry gives for a name: the highest version, unless the
 * reflect XML pins a version or maps the name to another class. The registry is shared by the
 * whole process and works with plain pointers, so each factory has to be unregistered before it is
 * destroyed. Registrations does that for the factories it owns; factories that are locals of a
 * test are unregistered by hand.
 */
#include <gtest/gtest.h>

#include <memory>

#include "framework/kernel/IReflectObject.h"

using namespace QORA;

namespace {

// Two unrelated types, so that a factory of one can be asked for the other.
class Thing : public IIReflectBase {};
class OtherThing : public IIReflectBase {};

using Factory = CReflectObject<Thing>;

// Registers factories for a test and removes them again.
class Registrations {
public:
    // The returned pointer stays valid when the vector grows, as only the owning pointers move and
    // not the factories.
    Factory* add(const QString& name, int major, int minor) {
        m_factories.push_back({std::make_unique<Factory>(name), major, minor});
        RegisterReflectObject(m_factories.back().factory.get(), major, minor);
        return m_factories.back().factory.get();
    }
    // Runs before m_factories is destroyed, so the factories still exist while they are
    // unregistered. A key that a test has already unregistered is unregistered here once more.
    ~Registrations() {
        for (const Entry& entry : m_factories) UnRegisterReflectObject(entry.factory.get(), entry.major, entry.minor);
    }

private:
    struct Entry {
        std::unique_ptr<Factory> factory;
        int major;
        int minor;
    };
    std::vector<Entry> m_factories;
};

TEST(ReflectRegistry, ANameGivesItsHighestVersion) {
    Registrations registered;
    registered.add("Free", 1, 0);
    // The highest version is added between two lower ones, so neither the first nor the last
    // registration can win by its position.
    Factory* latest = registered.add("Free", 2, 0);
    registered.add("Free", 1, 2);
    EXPECT_EQ(GetReflectObject("Free"), latest);
    EXPECT_EQ(GetReflectObject("free"), nullptr);
    EXPECT_EQ(GetReflectObject("Nothing"), nullptr);
}

TEST(ReflectRegistry, ReflectXmlPinsVersionsAndGivesInstanceNames) {
    Registrations registered;
    registered.add("Pinned", 1, 0);
    Factory* pinned = registered.add("Pinned", 1, 2);
    registered.add("Pinned", 2, 0);
    EXPECT_EQ(GetReflectObject("Pinned"), pinned);

    // The pinned version is not registered, and the lookup gives null instead of falling back to
    // 1.0.
    registered.add("PinnedAbsent", 1, 0);
    EXPECT_EQ(GetReflectObject("PinnedAbsent"), nullptr);

    Factory* aliased = registered.add("Aliased", 1, 0);
    // The instance name wins over a factory registered under that very name, even at version 5.0.
    registered.add("Alias", 5, 0);
    EXPECT_EQ(GetReflectObject("Alias"), aliased);

    Factory* first = registered.add("Twice", 1, 0);
    registered.add("Twice", 2, 0);
    EXPECT_EQ(GetReflectObject("Twice"), first);

    // An instance name inside a class node without id is not read.
    Factory* orphan = registered.add("Orphan", 2, 0);
    EXPECT_EQ(GetReflectObject("Orphan"), orphan);
    Factory* skipped = registered.add("Skipped", 4, 0);
    EXPECT_EQ(GetReflectObject("Skipped"), skipped);
}

TEST(ReflectRegistry, ALaterFactoryReplacesAndEitherUnregistersTheKey) {
    Registrations registered;
    Factory* lower = registered.add("Replaced", 1, 0);
    Factory first("Replaced");
    Factory second("Replaced");
    RegisterReflectObject(&first, 1, 5);
    RegisterReflectObject(&second, 1, 5);
    EXPECT_EQ(GetReflectObject("Replaced"), &second);
    // The key is name and version, not the pointer: unregistering first removes 1.5 although
    // second holds it, and the lookup falls back to 1.0.
    UnRegisterReflectObject(&first, 1, 5);
    EXPECT_EQ(GetReflectObject("Replaced"), lower);
    UnRegisterReflectObject(lower, 1, 0);
    EXPECT_EQ(GetReflectObject("Replaced"), nullptr);
    RegisterReflectObject(nullptr, 1, 0);
}

TEST(ReflectRegistry, InstancesAreCreatedAsTheAskedType) {
    Registrations registered;
    registered.add("Made", 1, 0);
    CReflectObject<OtherThing> other("MadeOther");
    RegisterReflectObject(&other, 1, 0);
    std::unique_ptr<Thing> made = CreateReflectInstance<Thing>("Made");
    EXPECT_NE(made, nullptr);
    // The first object is still alive while the second is made, so different addresses prove that
    // each call creates a new one.
    EXPECT_NE(made.get(), CreateReflectInstance<Thing>("Made").get());
    // The factory exists but makes an OtherThing, so asking it for a Thing gives null.
    EXPECT_EQ(CreateReflectInstance<Thing>("MadeOther"), nullptr);
    EXPECT_EQ(CreateReflectInstance<Thing>("NotMade"), nullptr);
    UnRegisterReflectObject(&other, 1, 0);
}

}  // namespace

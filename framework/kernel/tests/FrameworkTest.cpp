/*
 * Checks the registry of named managers behind GetFramework() by having the managers log what is
 * done to them. A Manager writes its phase, plus the names it could look up at that moment, into
 * the fixture's Journal, so comparing one vector proves both call order and visibility. The
 * registry outlives a single test, so TearDown takes the used names out again.
 */
#include <gtest/gtest.h>

#include <QVariant>

#include <list>
#include <vector>

#include "framework/kernel/IFramework.h"

using namespace QORA;

namespace {

// Records the start phases of every manager, and which managers each saw.
struct Journal {
    std::vector<QString> calls;
};

class Manager : public IMgrObject {
public:
    Manager(QString name, Journal& journal, QStringList lookFor = {})
        : m_name(std::move(name)), m_journal(journal), m_lookFor(std::move(lookFor)) {}
    ~Manager() override { m_journal.calls.push_back(m_name + ".dtor"); }
    QString GetName() const override { return m_name; }
    bool Init() override { return record("Init"); }
    bool PostInit() override { return record("PostInit"); }
    bool UnInit() override { return record("UnInit"); }

private:
    bool record(const QString& phase) {
        QString seen;
        // With lookFor A, B, C and just A and B entered, seen becomes "A,B" and B logs
        // "B.Init[A,B]".
        for (const QString& other : m_lookFor)
            if (GetFramework()->GetMgrObject(other)) seen += (seen.isEmpty() ? "" : ",") + other;
        m_journal.calls.push_back(m_name + "." + phase + (m_lookFor.isEmpty() ? "" : "[" + seen + "]"));
        return true;
    }

    QString m_name;
    // Held by reference and written to by the destructor, so the journal must outlive the manager.
    Journal& m_journal;
    QStringList m_lookFor;
};

class Registry : public ::testing::Test {
protected:
    void TearDown() override {
        // Runs while the journal member still exists, because managers left in the registry log
        // UnInit and their destruction here. Names that were not registered do nothing.
        for (const char* name : {"A", "B", "C", "Dup"}) GetFramework()->UnRegisterMgrObject(name);
    }
    Journal journal;
};

TEST_F(Registry, OneByOneEachManagerSeesOnlyThoseBeforeIt) {
    const QStringList all{"A", "B", "C"};
    EXPECT_EQ(GetFramework()->RegisterMgrObject(new Manager("A", journal, all)), nullptr);
    EXPECT_EQ(GetFramework()->RegisterMgrObject(new Manager("B", journal, all)), nullptr);
    EXPECT_EQ(GetFramework()->RegisterMgrObject(new Manager("C", journal, all)), nullptr);
    // A manager finds itself during its own Init, so it is entered before Init is called. B is
    // absent from A's PostInit because A finishes both phases first.
    const std::vector<QString> expected{"A.Init[A]", "A.PostInit[A]", "B.Init[A,B]",
                                        "B.PostInit[A,B]", "C.Init[A,B,C]", "C.PostInit[A,B,C]"};
    EXPECT_EQ(journal.calls, expected);
}

TEST_F(Registry, ABatchIsEnteredThenInitialisedThenPostInitialised) {
    std::list<IMgrObject*> batch{new Manager("A", journal, {"B"}), new Manager("B", journal, {"A"})};
    EXPECT_TRUE(GetFramework()->RegisterMgrObjects(batch));
    // A's Init already sees B, so the whole batch is entered before the first Init, and both Inits
    // precede the first PostInit.
    const std::vector<QString> expected{"A.Init[B]", "B.Init[A]", "A.PostInit[B]", "B.PostInit[A]"};
    EXPECT_EQ(journal.calls, expected);
    std::list<IMgrObject*> empty;
    EXPECT_TRUE(GetFramework()->RegisterMgrObjects(empty));
}

TEST_F(Registry, ADuplicateNameIsRefusedWithTheRegisteredManager) {
    auto* first = new Manager("Dup", journal);
    // Lives on the stack, so the registry must neither keep nor delete a manager it refuses.
    Manager second("Dup", journal);
    EXPECT_EQ(GetFramework()->RegisterMgrObject(first), nullptr);
    EXPECT_EQ(GetFramework()->RegisterMgrObject(&second), first);
    // Null also gives nullptr, the same answer as an accepted manager.
    EXPECT_EQ(GetFramework()->RegisterMgrObject(nullptr), nullptr);
    const std::vector<QString> expected{"Dup.Init", "Dup.PostInit"};
    EXPECT_EQ(journal.calls, expected);
    EXPECT_EQ(GetFramework()->GetMgrObject("Dup"), first);
}

TEST_F(Registry, NamesCompareCaseSensitively) {
    auto* manager = new Manager("A", journal);
    GetFramework()->RegisterMgrObject(manager);
    EXPECT_EQ(GetFramework()->GetMgrObject("A"), manager);
    EXPECT_EQ(GetFramework()->GetMgrObject("a"), nullptr);
    EXPECT_EQ(GetFramework()->GetMgrObject("A "), nullptr);
}

TEST_F(Registry, UnregisteringRunsUnInitThenDestroysAndForgets) {
    GetFramework()->RegisterMgrObject(new Manager("A", journal));
    journal.calls.clear();
    GetFramework()->UnRegisterMgrObject("B");
    EXPECT_TRUE(journal.calls.empty());
    GetFramework()->UnRegisterMgrObject("A");
    const std::vector<QString> expected{"A.UnInit", "A.dtor"};
    EXPECT_EQ(journal.calls, expected);
    EXPECT_EQ(GetFramework()->GetMgrObject("A"), nullptr);
}

TEST(Framework, HandsOutItsMembers) {
    IFramework* framework = GetFramework();
    EXPECT_EQ(framework, GetFramework());
    EXPECT_NE(framework->GetFuncPlugMgr(), nullptr);
    EXPECT_NE(framework->GetCommandMgr(), nullptr);
    EXPECT_NE(framework->GetAppConfig(), nullptr);
}

}  // namespace

/*
 * Checks undo and redo histories that are kept per document. A pushed TestMemento belongs to the
 * manager, and Undo or Redo passes it to the receiver registered under its receiver name, which
 * notes the step in a global list. A global count of living mementos shows when steps are freed.
 * The manager is shared by the tests, so SetUp resets it and makes a new document current before
 * steps are pushed.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include <sstream>
#include <string>

#include "framework/kernel/IMementoMgr.h"

using namespace QORA;

namespace {

// Raised only by the constructor that takes a name and lowered by the destructor, so a copied
// memento would upset the balance.
int liveMementos = 0;
QStringList received;

class TestMemento : public IMemento {
public:
    explicit TestMemento(QString name, bool result = true, QString receiver = "RECEIVER")
        : m_name(std::move(name)), m_result(result), m_receiver(std::move(receiver)) {
        ++liveMementos;
    }
    ~TestMemento() override { --liveMementos; }
    QString GetReceiverName() override { return m_receiver; }
    const QString& name() const { return m_name; }
    bool result() const { return m_result; }

private:
    QString m_name;
    bool m_result;
    QString m_receiver;
};

class Receiver : public IMementoReceiver {
public:
    bool Undo(IMemento* memento) override { return record("undo", memento); }
    bool Redo(IMemento* memento) override { return record("redo", memento); }

private:
    static bool record(const QString& what, IMemento* memento) {
        // The cast is unchecked, so whatever is pushed under the name "RECEIVER" must be a
        // TestMemento.
        auto* step = static_cast<TestMemento*>(memento);
        received << what + " " + step->name();
        return step->result();
    }
};

// The name must equal TestMemento's default receiver, or the steps would find no receiver.
CReflectObject<Receiver> receiverFactory("RECEIVER");

class Memento : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterReflectObject(&receiverFactory, 1, 0); }
    void SetUp() override {
        received.clear();
        manager->Clear();
        // A test may have left the shared manager disabled, and a disabled manager discards what
        // is pushed.
        manager->SetEnable(true);
        document = manager->CreateDocumentMemento();
        // Creating a document does not make it current, and without a current document pushes are
        // discarded.
        manager->SetCurDocument(document);
    }
    void TearDown() override {
        manager->Clear();
        // Holds for each test, so steps still in a history at the end must be freed by Clear.
        EXPECT_EQ(liveMementos, 0);
    }

    IMementoMgr* manager = GetMementoMgr();
    IDocumentMemento* document = nullptr;
};

// Runs a script of "push X", "undo", "redo" steps; returns the results of the
// undo and redo steps ("1"/"0") and the counts at the end.
std::string run(IMementoMgr* manager, IDocumentMemento* document, const std::string& script) {
    std::istringstream steps(script);
    std::string step;
    std::string results;
    while (steps >> step) {
        if (step == "undo") results += manager->Undo() ? '1' : '0';
        else if (step == "redo") results += manager->Redo() ? '1' : '0';
        else manager->Push(new TestMemento(QString::fromStdString(step)));
    }
    // The counts describe the script only if document is the manager's current one. "A B undo"
    // gives "1 1/1": one successful undo, A left to undo and B to redo.
    return results + " " + std::to_string(document->GetUndoCount()) + "/" + std::to_string(document->GetRedoCount());
}

TEST_F(Memento, UndoAndRedoSequencesWithBranchCut) {
    struct Case {
        const char* script;
        const char* results;
        QStringList received;
    };
    // In the last script, undoing C and B gives "11", and pushing D cuts both off. Redo then finds
    // nothing ("0") and undo takes D ("1"), leaving A to undo and D to redo: "1101 1/1".
    const Case cases[] = {
        {"A B undo", "1 1/1", {"undo B"}},
        {"undo redo", "00 0/0", {}},
        {"A undo C", "1 1/0", {"undo A"}},
        {"A B undo undo redo redo redo", "11110 2/0", {"undo B", "undo A", "redo A", "redo B"}},
        {"A B undo C undo undo", "111 0/2", {"undo B", "undo C", "undo A"}},
        {"A B C undo undo D redo undo", "1101 1/1", {"undo C", "undo B", "undo D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // GoogleTest calls SetUp once per test, so it is repeated here to give each script an
        // empty list and a new document.
        SetUp();
        EXPECT_EQ(run(manager, document, c.script), c.results);
        EXPECT_EQ(received, c.received);
    }
}

TEST_F(Memento, TheBranchCutDestroysTheRedoSteps) {
    run(manager, document, "A B C undo undo");
    EXPECT_EQ(liveMementos, 3);
    manager->Push(new TestMemento("D"));
    // The undone B and C stay alive until the push: 3 - 2 + 1 leaves A and D.
    EXPECT_EQ(liveMementos, 2);
    manager->Push(nullptr);
    EXPECT_EQ(document->GetUndoCount(), 2);
}

TEST_F(Memento, AFailingReceiverLeavesItsStepMoved) {
    manager->Push(new TestMemento("A", false));
    EXPECT_FALSE(manager->Undo());
    // The step changes sides even though the receiver answered false, so the next Redo, not
    // another Undo, reaches it again.
    EXPECT_EQ(document->GetUndoCount(), 0);
    EXPECT_EQ(document->GetRedoCount(), 1);
    EXPECT_FALSE(manager->Redo());
    EXPECT_EQ(document->GetUndoCount(), 1);
}

TEST_F(Memento, AStepWithoutReceiverMovesAndGivesFalse) {
    manager->Push(new TestMemento("A", true, "NO_RECEIVER"));
    EXPECT_FALSE(manager->Undo());
    EXPECT_EQ(document->GetRedoCount(), 1);
    EXPECT_TRUE(received.isEmpty());
}

TEST_F(Memento, DisabledOrWithoutDocumentStepsAreDiscarded) {
    run(manager, document, "A");
    manager->SetEnable(false);
    EXPECT_FALSE(manager->IsEnable());
    manager->Push(new TestMemento("B"));
    // A refused push still takes ownership: B is destroyed at once and A alone remains.
    EXPECT_EQ(liveMementos, 1);
    EXPECT_FALSE(manager->Undo());
    EXPECT_FALSE(manager->Redo());
    // Unlike a failing receiver, a disabled manager leaves the step where it was.
    EXPECT_EQ(document->GetUndoCount(), 1);
    manager->SetEnable(true);
    EXPECT_TRUE(manager->Undo());
    EXPECT_EQ(received, QStringList({"undo A"}));

    manager->SetCurDocument(nullptr);
    manager->Push(new TestMemento("C"));
    // The one left is A, which waits on the redo side of the document that is no longer current.
    EXPECT_EQ(liveMementos, 1);
    EXPECT_FALSE(manager->Undo());
    EXPECT_FALSE(manager->Redo());
}

TEST_F(Memento, DocumentsKeepSeparateHistories) {
    IDocumentMemento* other = manager->CreateDocumentMemento();
    EXPECT_EQ(manager->GetCurDocument(), document);
    run(manager, document, "A");
    manager->SetCurDocument(other);
    run(manager, other, "X Y");
    EXPECT_TRUE(manager->Undo());
    manager->SetCurDocument(document);
    EXPECT_TRUE(manager->Undo());
    EXPECT_EQ(received, QStringList({"undo Y", "undo A"}));
    EXPECT_EQ(other->GetUndoCount(), 1);
}

TEST_F(Memento, RemovingOrClearingTheCurrentDocumentLeavesNoneCurrent) {
    run(manager, document, "A B");
    manager->RemoveDocumentMemento(nullptr);
    manager->RemoveDocumentMemento(document);
    EXPECT_EQ(liveMementos, 0);
    EXPECT_EQ(manager->GetCurDocument(), nullptr);
    EXPECT_FALSE(manager->Undo());

    IDocumentMemento* next = manager->CreateDocumentMemento();
    manager->SetCurDocument(next);
    run(manager, next, "C");
    manager->Clear();
    EXPECT_EQ(manager->GetCurDocument(), nullptr);
    EXPECT_EQ(liveMementos, 0);
    manager->Push(new TestMemento("D"));
    EXPECT_EQ(liveMementos, 0);
}

TEST_F(Memento, AHundredThousandStepsAreAllFreed) {
    // Freeing this many steps through nested destructor calls could exhaust the stack.
    constexpr int steps = 100000;
    for (int i = 0; i < steps; ++i) manager->Push(new TestMemento("S"));
    manager->SetEnable(true);
    for (int i = 0; i < steps / 2; ++i) document->Undo();
    EXPECT_EQ(liveMementos, steps);
    manager->Push(new TestMemento("T"));
    // Undone steps still count as alive, so the total stays 100000 until T cuts off the 50000 redo
    // steps, leaving 50000 + 1.
    EXPECT_EQ(liveMementos, steps / 2 + 1);
    EXPECT_EQ(document->GetUndoCount(), steps / 2 + 1);
    EXPECT_EQ(document->GetRedoCount(), 0);
    manager->RemoveDocumentMemento(document);
    EXPECT_EQ(liveMementos, 0);
}

}  // namespace

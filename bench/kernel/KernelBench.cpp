/*
 * Compares the framework's command dispatch and undo history with barer equivalents: a virtual
 * call on a ready object, and Qt's undo stack. The work behind each call is only a change to one
 * shared counter, so the times show mostly the cost of getting there. The framework finds commands
 * and receivers by name, so their factories are registered before the timed loop and unregistered
 * after it.
 */
#include <benchmark/benchmark.h>

#include <QUndoCommand>
#include <QUndoStack>

#include <memory>

#include "framework/kernel/ICommand.h"
#include "framework/kernel/IFramework.h"
#include "framework/kernel/IMementoMgr.h"

using namespace QORA;

namespace {

int64_t counter = 0;

// Execute relies on SetParam having been called first; a parameter that does not convert to an
// integer adds 0.
class CountCommand : public CModelCmdBase {
public:
    bool Execute() override {
        counter += m_param.toInt();
        return true;
    }
};

CReflectObject<CountCommand> countFactory("BENCH_COUNT");

// The same work, called through the command interface on an object made once.
void DirectVirtualCall(benchmark::State& state) {
    std::unique_ptr<ICommand> command = std::make_unique<CountCommand>();
    // Lets the pointer escape, so the compiler cannot assume the concrete type and turn the
    // virtual calls into direct ones.
    benchmark::DoNotOptimize(command.get());
    const QVariant one(1);
    for (auto _ : state) {
        command->SetParam(one);
        benchmark::DoNotOptimize(command->Execute());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DirectVirtualCall);

// Look-up by name, creation through the reflection registry, parameter, run, destruction.
void CommandByName(benchmark::State& state) {
    RegisterReflectObject(&countFactory, 1, 0);
    ICommandMgr* commands = GetFramework()->GetCommandMgr();
    // Must equal the name given to countFactory. It is built once here, so making the string is
    // not timed.
    const QString name = QStringLiteral("BENCH_COUNT");
    const QVariant one(1);
    for (auto _ : state) benchmark::DoNotOptimize(commands->Exec(name, one));
    state.SetItemsProcessed(state.iterations());
    UnRegisterReflectObject(&countFactory, 1, 0);
}
BENCHMARK(CommandByName);

// Holds no state of its own; it only names its receiver, and that name must match the one given to
// receiverFactory.
class CountMemento : public IMemento {
public:
    QString GetReceiverName() override { return QStringLiteral("BENCH_RECEIVER"); }
};

class CountReceiver : public IMementoReceiver {
public:
    bool Undo(IMemento*) override { return --counter, true; }
    bool Redo(IMemento*) override { return ++counter, true; }
};

CReflectObject<CountReceiver> receiverFactory("BENCH_RECEIVER");

constexpr int historySteps = 1000;

// One step is one undo or one redo of a history of a thousand steps.
void MementoUndoRedo(benchmark::State& state) {
    RegisterReflectObject(&receiverFactory, 1, 0);
    IMementoMgr* manager = GetMementoMgr();
    IDocumentMemento* document = manager->CreateDocumentMemento();
    // Push names no document, so the current one is set before the history is filled.
    manager->SetCurDocument(document);
    for (int i = 0; i < historySteps; ++i) manager->Push(new CountMemento);
    for (auto _ : state) {
        // Undoing the whole history and redoing it leaves it as it was, so the next iteration
        // again has 1,000 steps to undo. That makes 2,000 items per iteration.
        for (int i = 0; i < historySteps; ++i) manager->Undo();
        for (int i = 0; i < historySteps; ++i) manager->Redo();
    }
    state.SetItemsProcessed(state.iterations() * 2 * historySteps);
    // The document stops being current before it is removed, and the receiver's factory goes last,
    // once no undo can need it.
    manager->SetCurDocument(nullptr);
    manager->RemoveDocumentMemento(document);
    UnRegisterReflectObject(&receiverFactory, 1, 0);
}
BENCHMARK(MementoUndoRedo);

class CountUndoCommand : public QUndoCommand {
public:
    void undo() override { --counter; }
    void redo() override { ++counter; }
};

// Qt's undo stack on the same history.
void QUndoStackUndoRedo(benchmark::State& state) {
    QUndoStack stack;
    // QUndoStack takes ownership of the command and calls its redo() on push, so filling the stack
    // already raises the counter by 1,000, outside the timing.
    for (int i = 0; i < historySteps; ++i) stack.push(new CountUndoCommand);
    for (auto _ : state) {
        for (int i = 0; i < historySteps; ++i) stack.undo();
        for (int i = 0; i < historySteps; ++i) stack.redo();
    }
    state.SetItemsProcessed(state.iterations() * 2 * historySteps);
}
BENCHMARK(QUndoStackUndoRedo);

}  // namespace

/*
 * Runs a work function on a thread of its own through ThreadController and brings its progress and
 * result back to the window's thread. start fills a shared TaskState that the work, its
 * TaskControl and the task table hold together; the work writes its result there, and finish later
 * takes the task out of the table and hands the result to the caller's function. The table belongs
 * to the window's thread and has no lock; the two threads meet in the atomic flags and in queued
 * calls. cancel sets a flag that the work has to ask for.
 */
#include "framework/kernel/ProjectTasks.h"

#include <QMetaObject>

#include <atomic>
#include <exception>
#include <utility>

#include "framework/kernel/ThreadController.h"

namespace QORA {

namespace detail {

// Written by the window's thread before the work starts, except for
// cancelled (both threads), returned and result (the work's thread; result is
// read after the work returned); ended is the window's thread's alone.
struct TaskState {
    ProjectTasks* owner = nullptr;
    QString scope;
    // Turns null when the receiver is destroyed, so progress and completion can test it before
    // they call.
    QPointer<const QObject> receiver;
    ProjectTasks::Done done;
    ProjectTasks::Progress progress;
    std::atomic<bool> cancelled{false};
    // Set after result is written; from then on runningOf leaves the task out, though its
    // completion may still be queued.
    std::atomic<bool> returned{false};
    TaskResult result;
    bool ended = false;
};

}  // namespace detail

namespace {

// A std::exception from the work becomes a failure with its what() text as the reason, so it does
// not unwind into the thread's event loop.
TaskResult runGuarded(const ProjectTasks::Work& work, TaskControl& control) {
    try {
        return work(control);
    } catch (const std::exception& failure) {
        return TaskResult::failure(QString::fromUtf8(failure.what()));
    }
}

}  // namespace

TaskResult TaskResult::success(const QVariant& value) {
    TaskResult result;
    result.ok = true;
    result.value = value;
    return result;
}

TaskResult TaskResult::failure(const QString& reason) {
    TaskResult result;
    result.reason = reason;
    return result;
}

bool TaskControl::isCancelled() const { return m_state->cancelled.load(); }

void TaskControl::setProgress(int percent) {
    // The queued lambda holds its own reference to the state, because it may run after the work
    // has returned and the table entry is gone.
    std::shared_ptr<detail::TaskState> state = m_state;
    QMetaObject::invokeMethod(
        state->owner,
        [state, percent] {
            // Tested on delivery, not on sending: a percent queued before a cancel is dropped if
            // its turn comes after it.
            if (!state->ended && !state->cancelled && state->receiver && state->progress) state->progress(percent);
        },
        Qt::QueuedConnection);
}

ProjectTasks* ProjectTasks::getInstance() {
    static ProjectTasks tasks;
    return &tasks;
}

uint64_t ProjectTasks::start(const QString& scope, const QObject* receiver, const Work& work, const Done& done,
                             const Progress& progress) {
    auto state = std::make_shared<detail::TaskState>();
    state->owner = this;
    state->scope = scope;
    state->receiver = receiver;
    state->done = done;
    state->progress = progress;
    // The ids are the controller's: the completion cannot run before this returns.
    auto id = std::make_shared<uint64_t>(0);
    *id = ThreadController::getInstance()->work(
        [state, work] {
            TaskControl control(state);
            state->result = runGuarded(work, control);
            state->returned = true;
            return state->result.ok;
        },
        [this, id](bool) { finish(*id); });
    m_tasks.emplace(*id, state);
    return *id;
}

void ProjectTasks::finish(uint64_t id) {
    const auto found = m_tasks.find(id);
    if (found == m_tasks.end()) return;
    const std::shared_ptr<detail::TaskState> state = found->second;
    // The entry goes before the completion runs, so a completion that starts or cancels tasks
    // finds the table up to date.
    m_tasks.erase(found);
    state->ended = true;
    TaskResult result = std::move(state->result);
    // A cancel that arrives after the work returned but before this point still counts: a success
    // leaves with ok false and cancelled true.
    if (state->cancelled) {
        result.ok = false;
        result.cancelled = true;
    }
    if (state->receiver) state->done(result);
}

void ProjectTasks::cancel(uint64_t id) {
    const auto found = m_tasks.find(id);
    if (found != m_tasks.end()) found->second->cancelled = true;
}

void ProjectTasks::cancelAndWait(uint64_t id) {
    cancel(id);
    // Blocks the window's thread until the work has returned; the completion follows later from
    // the event loop, marked cancelled.
    ThreadController::getInstance()->wait(id);
}

void ProjectTasks::cancelScope(const QString& scope) {
    const QList<uint64_t> ids = runningOf(scope);
    // Each flag is set before the first wait, so the works wind down side by side and not one
    // after another.
    for (uint64_t id : ids) cancel(id);
    for (uint64_t id : ids) ThreadController::getInstance()->wait(id);
}

QList<uint64_t> ProjectTasks::unfinishedOf(const QString& scope) const {
    QList<uint64_t> ids;
    for (const auto& [id, state] : m_tasks)
        if (state->scope == scope) ids.append(id);
    return ids;
}

QList<uint64_t> ProjectTasks::runningOf(const QString& scope) const {
    QList<uint64_t> ids;
    for (const auto& [id, state] : m_tasks)
        if (state->scope == scope && !state->returned) ids.append(id);
    return ids;
}

}  // namespace QORA

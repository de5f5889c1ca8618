#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace QORA {

// What a task answers: success with its value, or the reason it failed. A
// task cancelled before it ended answers cancelled, whatever its work returned.
struct TaskResult {
    bool ok = false;
    bool cancelled = false;
    QString reason;
    QVariant value;

    static TaskResult success(const QVariant& value = QVariant());
    static TaskResult failure(const QString& reason);
};

namespace detail {
struct TaskState;
}

// The work's side of a task, used on the task's thread.
class TaskControl {
public:
    explicit TaskControl(std::shared_ptr<detail::TaskState> state) : m_state(std::move(state)) {}
    // A long work asks this often and returns soon after it turns true.
    bool isCancelled() const;
    // Reaches the task's progress function on the window's thread, queued.
    void setProgress(int percent);

private:
    std::shared_ptr<detail::TaskState> m_state;
};

// Background work of the plug-ins. Each task belongs to a scope, the GUID of
// the project it works on or the name of the tab that started it; it runs on
// a thread of its own (ThreadController) and hands its result to the window's
// thread. Closing a project cancels that scope's tasks and waits for them, so
// a task never outlives the project it points to; other scopes run on.
//
// The completion runs once, on the window's thread, after the work has
// returned, also for a cancelled task; progress and completion are dropped
// when the receiver given to start is gone. All calls come from the window's
// thread.
class ProjectTasks : public QObject {
    Q_OBJECT

public:
    using Work = std::function<TaskResult(TaskControl&)>;
    using Done = std::function<void(const TaskResult&)>;
    using Progress = std::function<void(int)>;

    static ProjectTasks* getInstance();

    // The receiver must not be null; progress may be empty.
    uint64_t start(const QString& scope, const QObject* receiver, const Work& work, const Done& done,
                   const Progress& progress = Progress());
    // Asks the task to stop, without waiting.
    void cancel(uint64_t id);
    // Cancels the task and waits until its work has returned.
    void cancelAndWait(uint64_t id);
    // Cancels every task of the scope and waits until each work has returned.
    void cancelScope(const QString& scope);
    // The ids of the scope's tasks whose work has not returned, ascending.
    QList<uint64_t> runningOf(const QString& scope) const;
    // The ids of the scope's tasks whose completion has not run yet: running,
    // or returned with their completion still on its way; ascending.
    QList<uint64_t> unfinishedOf(const QString& scope) const;

private:
    ProjectTasks() = default;
    void finish(uint64_t id);

    std::map<uint64_t, std::shared_ptr<detail::TaskState>> m_tasks;
};

}  // namespace QORA

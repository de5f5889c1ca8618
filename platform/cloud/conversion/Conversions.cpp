/*
 * Stores conversions as rows of the vxm table and moves them from queued through running to done
 * or failed. Add queues a row, NextQueued picks the oldest, and SetState records each change along
 * with its time. AdvanceTimed plays the engine on the given clock, one conversion at a time, and
 * relies on that time as the start of the running one. The functions take no lock themselves.
 */
#include "platform/cloud/conversion/Conversions.h"

#include <algorithm>

#include "platform/cloud/store/ObjectStore.h"
#include "platform/cloud/store/Store.h"

namespace LocalCloud {

namespace {

// The order must match the indexes in read(), which goes by position. COALESCE turns NULL into an
// empty text or 0, so read() needs no NULL checks.
constexpr const char* columns =
    "id, project_id, name, path, md5, COALESCE(object_id, ''), COALESCE(old_model_id, ''), type, "
    "COALESCE(option, ''), COALESCE(origin, ''), status, COALESCE(progress, 0), COALESCE(error, ''), "
    "COALESCE(model_project_id, ''), COALESCE(replaced, 0), created, updated, COALESCE(enterprise_id, 0)";

Conversion read(const Statement& row)
{
    Conversion conversion;
    conversion.id = row.Text(0);
    conversion.projectId = row.Text(1);
    conversion.name = row.Text(2);
    conversion.path = row.Text(3);
    conversion.md5 = row.Text(4);
    conversion.objectId = row.Text(5);
    conversion.oldModelId = row.Text(6);
    conversion.type = row.Text(7);
    conversion.option = row.Text(8);
    conversion.origin = row.Text(9);
    conversion.status = row.Text(10);
    conversion.progress = row.Int(11);
    conversion.error = row.Text(12);
    conversion.modelProjectId = row.Text(13);
    conversion.replaced = row.Int(14) != 0;
    conversion.created = row.Int(15);
    conversion.updated = row.Int(16);
    conversion.enterpriseId = row.Int(17);
    return conversion;
}

std::optional<Conversion> first(Statement& statement)
{
    return statement.Step() ? std::optional<Conversion>(read(statement)) : std::nullopt;
}

} // namespace

namespace Conversions {

std::optional<Conversion> Find(Store& store, const std::string& id)
{
    auto statement = store.Prepare((std::string("SELECT ") + columns + " FROM vxm WHERE id = ?").c_str());
    statement.BindAll(id);
    return first(statement);
}

// Without an enterprise the query binds 0 and 0, and the first half of the OR lets every row pass;
// with enterprise 7 it binds 1 and 7, and only its rows match. States are filtered after reading,
// so an empty list finds nothing.
std::vector<Conversion> OfProject(Store& store, const std::string& projectId, std::optional<std::int64_t> enterpriseId,
                                  const std::vector<std::string>& states)
{
    auto statement = store.Prepare((std::string("SELECT ") + columns +
                                    " FROM vxm WHERE project_id = ? AND (? = 0 OR enterprise_id = ?) ORDER BY created, rowid")
                                       .c_str());
    const std::int64_t enterprise = enterpriseId.value_or(0);
    statement.BindAll(projectId, std::int64_t(enterpriseId ? 1 : 0), enterprise);
    std::vector<Conversion> found;
    while (statement.Step()) {
        auto conversion = read(statement);
        if (std::find(states.begin(), states.end(), conversion.status) != states.end())
            found.push_back(std::move(conversion));
    }
    return found;
}

// Overwrites the id, status, progress and times in the caller's object, so the caller can use the
// new id at once. Error, model project and replaced start blank in the row, whatever the object
// holds.
void Add(Store& store, Conversion& conversion, std::int64_t now)
{
    conversion.id = NewObjectId();
    conversion.status = conversionQueued;
    conversion.progress = 0;
    conversion.created = now;
    conversion.updated = now;
    store
        .Prepare("INSERT INTO vxm(id, project_id, name, path, md5, object_id, old_model_id, type, option, origin, "
                 "status, progress, error, model_project_id, replaced, created, updated, enterprise_id) "
                 "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, '', '', 0, ?, ?, ?)")
        .BindAll(conversion.id, conversion.projectId, conversion.name, conversion.path, conversion.md5,
                 conversion.objectId, conversion.oldModelId, conversion.type, conversion.option, conversion.origin,
                 conversion.status, now, now, conversion.enterpriseId)
        .Run();
}

void Remove(Store& store, const std::string& id)
{
    store.Prepare("DELETE FROM vxm WHERE id = ?").BindAll(id).Run();
}

// The detail has two meanings: the model project's id when done, the error text when failed. In
// other states it is dropped. Both columns are written each time, so an old error does not survive
// a later state.
void SetState(Store& store, const std::string& id, const std::string& status, std::int64_t progress,
              const std::string& detail, std::int64_t at)
{
    const bool done = status == conversionDone;
    store
        .Prepare("UPDATE vxm SET status = ?, progress = ?, error = ?, model_project_id = ?, updated = ? WHERE id = ?")
        .BindAll(status, done ? std::int64_t(100) : progress, status == conversionFailed ? detail : std::string(),
                 done ? detail : std::string(), at, id)
        .Run();
    // The model this one supersedes is marked only when it belongs to the same project; an old id
    // that names no such row changes nothing.
    if (done)
        store
            .Prepare("UPDATE vxm SET replaced = 1 WHERE id = (SELECT old_model_id FROM vxm WHERE id = ?) AND "
                     "project_id = (SELECT project_id FROM vxm WHERE id = ?)")
            .BindAll(id, id)
            .Run();
}

// Leaves updated alone: AdvanceTimed measures the elapsed time from it, and moving it would
// restart the conversion.
void SetProgress(Store& store, const std::string& id, std::int64_t progress)
{
    store.Prepare("UPDATE vxm SET progress = ? WHERE id = ?").BindAll(progress, id).Run();
}

// Counts from 1 and includes the conversion itself; 0 means it is not queued. Equal times are
// settled by rowid, as in NextQueued: rows created at 100, 100 and 105 get positions 1, 2 and 3.
std::int64_t QueuePosition(Store& store, const Conversion& conversion)
{
    if (conversion.status != conversionQueued)
        return 0;
    auto statement = store.Prepare(
        "SELECT COUNT(*) FROM vxm WHERE status = '6' AND (created < ?1 OR (created = ?1 AND rowid <= "
        "(SELECT rowid FROM vxm WHERE id = ?2)))");
    statement.BindAll(conversion.created, conversion.id);
    statement.Step();
    return statement.Int(0);
}

std::optional<Conversion> NextQueued(Store& store)
{
    auto statement = store.Prepare(
        (std::string("SELECT ") + columns + " FROM vxm WHERE status = '6' ORDER BY created, rowid LIMIT 1").c_str());
    return first(statement);
}

// Catches up on all the time since the last call, finishing and starting conversions in turn. With
// 6 seconds each, A running since 100 and B queued at 101, a call at 109 ends A at 106, starts B
// at 106 and sets its progress to (109 - 106) * 100 / 6 = 50.
void AdvanceTimed(Store& store, std::int64_t now, std::int64_t seconds)
{
    // When the engine last fell idle within this pass: the next one starts then.
    std::optional<std::int64_t> freedAt;
    for (;;) {
        auto runningRow = store.Prepare(
            (std::string("SELECT ") + columns + " FROM vxm WHERE status = '3' ORDER BY updated LIMIT 1").c_str());
        if (const auto running = first(runningRow)) {
            const std::int64_t end = running->updated + seconds;
            if (now < end) {
                SetProgress(store, running->id, (now - running->updated) * 100 / seconds);
                return;
            }
            // Recorded with the computed end, not with now, so that rare calls do not stretch the
            // schedule.
            SetState(store, running->id, conversionDone, 100, "", end);
            freedAt = end;
            continue;
        }
        const auto next = NextQueued(store);
        if (!next)
            return;
        // Starts when the engine fell free, but not before the conversion was queued: freed at 106
        // and created at 108 gives 108. If nothing finished in this pass, the engine was idle and
        // the start is now.
        SetState(store, next->id, conversionRunning, 0, "", freedAt ? std::max(*freedAt, next->created) : now);
    }
}

} // namespace Conversions

} // namespace LocalCloud

/*
 * Keeps the state of batch tasks that report their own progress over HTTP. create stores a running
 * task and hands out a report URL with a random key; report finds the task by the hash of that
 * key, adds a line to task_reports and updates the task; find returns the state with its reports
 * in order. A task leaves "running" with status 1 or -1 and then takes no more reports. Creating
 * and finding need a credential, while reporting rests on the key alone.
 */
#include "platform/cloud/services/project/TaskService.h"

#include "platform/cloud/Clock.h"
#include "platform/cloud/Crypto.h"
#include "platform/cloud/JsonFields.h"
#include "platform/cloud/store/ObjectStore.h"
#include "platform/cloud/store/Store.h"

namespace LocalCloud {

namespace {

// Replies of the report URL: HTTP status and {"code","msg"}.
CloudReply reportReply(int status, const std::string& message)
{
    auto body = web::json::value::object();
    body["code"] = web::json::value::number(status);
    body["msg"] = web::json::value::string(message);
    return JsonReply(status, body);
}

const char* stateOf(std::int64_t status)
{
    // report lets through only -1, 0 and 1, so "running" stands for 0 here.
    return status == 1 ? "success" : status == -1 ? "fail" : "running";
}

} // namespace

void TaskService::Register(Router& router)
{
    router.Add("POST", "/v1.0/service/task/create", Access::Credential, [this](Call& call) { return create(call); });
    router.Add("GET", "/v1.0/service/task/find", Access::Credential, [this](Call& call) { return find(call); });
    router.Add("POST", "/task/report/{key}", Access::Open, [this](Call& call) { return report(call); });
}

CloudReply TaskService::create(Call& call)
{
    web::json::value body;
    // A null body is accepted like an empty object, as the one member read, taskId, is optional.
    // Without it the task gets a new id.
    if (!call.JsonBody(body) || !(body.is_null() || body.is_object()))
        return BadRequest("body must be an object");
    std::string id = body.is_object() ? TextMember(body, "taskId").value_or("") : std::string();
    if (id.empty())
        id = NewObjectId();
    auto existing = context_.store.Prepare("SELECT 1 FROM tasks WHERE id = ?");
    existing.BindAll(id);
    if (existing.Step())
        return Fail(409, "task exists: " + id);
    // Only the key's hash is stored, so the URL in this reply is the one place the key appears. It
    // cannot be read back from the table later.
    const std::string key = RandomKey();
    const auto now = context_.clock.Now();
    context_.store
        .Prepare("INSERT INTO tasks(id, key_hash, principal, state, percent, msg, created, updated) "
                 "VALUES(?, ?, ?, 'running', 0, '', ?, ?)")
        .BindAll(id, Sha256Hex(key), std::to_string(call.principal.enterpriseId), now, now)
        .Run();
    auto data = web::json::value::object();
    data["taskId"] = web::json::value::string(id);
    data["reportUrl"] = web::json::value::string(context_.publicUrl + "/task/report/" + key);
    return Ok(data);
}

CloudReply TaskService::report(Call& call)
{
    Store& store = context_.store;
    auto task = store.Prepare("SELECT id, state FROM tasks WHERE key_hash = ?");
    // The key from the path is hashed the same way as in create, so the lookup compares hashes.
    task.BindAll(Sha256Hex(call.captures[0]));
    if (!task.Step())
        return reportReply(404, "no such task");
    // Both columns are copied out before Run, while the statement still stands on its row.
    const std::string id = task.Text(0);
    const std::string state = task.Text(1);
    task.Run();
    web::json::value body;
    if (!call.JsonBody(body) || !body.is_object())
        return reportReply(400, "body must be an object");
    const auto taskId = TextMember(body, "taskId");
    const auto status = IntegerMember(body, "status");
    const auto msg = TextMember(body, "msg");
    const auto percent = IntegerMember(body, "percent");
    // The key already names the task; the body has to name the same one, so a job that mixes up
    // two report URLs is refused and changes nothing.
    if (!taskId || *taskId != id)
        return reportReply(400, "other taskId");
    if (!status || *status < -1 || *status > 1)
        return reportReply(400, "status must be 0, 1 or -1");
    // A finished task is final: after a 1, even a repeat of the same report gets 409, and neither
    // table changes.
    if (state != "running")
        return reportReply(409, "task already finished");
    const auto now = context_.clock.Now();
    // The report line and the task's new state are committed together, so find does not show one
    // without the other.
    Transaction transaction(store);
    // The sequence number is the count of the task's reports plus one: after two reports the next
    // gets 3. This holds as long as single reports are not deleted.
    store
        .Prepare("INSERT INTO task_reports(task_id, seq, status, msg, percent, at) VALUES(?1, "
                 "(SELECT COUNT(*) + 1 FROM task_reports WHERE task_id = ?1), ?2, ?3, ?4, ?5)")
        .BindAll(id, std::to_string(*status), msg ? SqlValue(*msg) : SqlValue(nullptr),
                 percent ? SqlValue(*percent) : SqlValue(nullptr), now)
        .Run();
    // Status 1 sets the percent to 100 whatever was sent, so 1 with 40 stores 100. Otherwise a
    // sent percent is taken as it is, and a missing one leaves the old value, as a missing msg
    // does.
    store
        .Prepare("UPDATE tasks SET state = ?, percent = CASE WHEN ? = 1 THEN 100 ELSE COALESCE(?, percent) END, "
                 "msg = COALESCE(?, msg), updated = ? WHERE id = ?")
        .BindAll(std::string(stateOf(*status)), *status, percent ? SqlValue(*percent) : SqlValue(nullptr),
                 msg ? SqlValue(*msg) : SqlValue(nullptr), now, id)
        .Run();
    transaction.Commit();
    return reportReply(200, "ok");
}

CloudReply TaskService::find(Call& call)
{
    const auto id = call.target.query.Get("id");
    if (id.empty())
        return BadRequest("missing id");
    Store& store = context_.store;
    auto task = store.Prepare("SELECT principal, state, percent, msg FROM tasks WHERE id = ?");
    task.BindAll(id);
    // An unknown id is answered with success and no data, not with 404.
    if (!task.Step())
        return OkWithoutData();
    // Access goes by enterprise: create stored the enterprise id as text, so any user of that
    // enterprise may read the task.
    if (task.Text(0) != std::to_string(call.principal.enterpriseId))
        return NoPermission();
    auto data = web::json::value::object();
    data["taskId"] = web::json::value::string(id);
    data["state"] = web::json::value::string(task.Text(1));
    data["percent"] = web::json::value::number(task.Int(2));
    data["msg"] = web::json::value::string(task.Text(3));
    auto reports = web::json::value::array();
    auto listed = store.Prepare("SELECT status, msg, percent, at FROM task_reports WHERE task_id = ? ORDER BY seq");
    listed.BindAll(id);
    std::size_t count = 0;
    while (listed.Step()) {
        auto entry = web::json::value::object();
        // report stores the status as text, hence the conversion back to a number.
        entry["status"] = web::json::value::number(std::stoi(listed.Text(0)));
        // A msg or percent the job did not send is left out of the entry, so it can be told from
        // an empty text or 0.
        if (!listed.IsNull(1))
            entry["msg"] = web::json::value::string(listed.Text(1));
        if (!listed.IsNull(2))
            entry["percent"] = web::json::value::number(listed.Int(2));
        entry["time"] = web::json::value::string(FormatDate(listed.Int(3)));
        reports[count++] = entry;
    }
    data["reports"] = reports;
    return Ok(data);
}

} // namespace LocalCloud

/*
 * Builds the replies that handlers return. Envelope replies go through one helper that puts the
 * same code into the JSON body and into envelopeCode, while the HTTP status stays 200 unless a
 * function sets it. The JSON and text replies outside the envelope take their status from the
 * caller.
 */
#include "platform/cloud/http/CloudReply.h"

namespace LocalCloud {

namespace {

CloudReply envelope(int code, const std::string& message, const web::json::value* data)
{
    auto body = web::json::value::object();
    body["code"] = web::json::value::number(code);
    body["msg"] = web::json::value::string(message);
    // A null pointer leaves the field out, which a client can tell from a "data" that is JSON
    // null.
    if (data)
        body["data"] = *data;
    CloudReply reply;
    reply.body = body.serialize();
    reply.envelopeCode = code;
    return reply;
}

} // namespace

CloudReply Ok(const web::json::value& data)
{
    return envelope(codeOk, "ok", &data);
}

CloudReply OkWithoutData()
{
    return envelope(codeOk, "ok", nullptr);
}

CloudReply Fail(int code, const std::string& message)
{
    return envelope(code, message, nullptr);
}

CloudReply BadRequest(const std::string& detail)
{
    return Fail(400, "bad request: " + detail);
}

CloudReply NotLoggedIn()
{
    return Fail(codeTokenInvalid, "token invalid or expired");
}

CloudReply NoPermission()
{
    return Fail(403, "no permission");
}

CloudReply NotFound(const std::string& thing, const std::string& id)
{
    return Fail(404, thing + " not found: " + id);
}

CloudReply NoSuchEndpoint()
{
    CloudReply reply = Fail(404, "no such endpoint");
    // Here the HTTP status is 404 as well, unlike NotFound, whose 404 stands only in the envelope.
    reply.status = 404;
    return reply;
}

CloudReply JsonReply(int status, const web::json::value& body)
{
    CloudReply reply;
    reply.status = status;
    reply.body = body.serialize();
    // Tested in this order because at() throws on a missing field; without an integer code
    // envelopeCode stays 0.
    if (body.is_object() && body.has_field("code") && body.at("code").is_integer())
        reply.envelopeCode = body.at("code").as_integer();
    return reply;
}

CloudReply TextReply(int status, const std::string& text)
{
    CloudReply reply;
    reply.status = status;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body = text;
    return reply;
}

} // namespace LocalCloud

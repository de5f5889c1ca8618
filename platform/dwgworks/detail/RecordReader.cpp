/*
 * Parses JSON lines and files their content into one drawing, refusing records that come out of
 * place. Each line is parsed, then dispatched on its "rec" field; two flags remember whether the
 * header and the end record have come, and a counter follows the entities. Finish is to be called
 * after the last line, since only it notices a missing end or a wrong count. A refusal sets the
 * reason but does not undo what was stored before.
 */
#include "platform/dwgworks/detail/RecordReader.h"

#include "platform/dwgworks/detail/JsonFields.h"

namespace DwgWorks::detail {
namespace {

bool refuse(std::string why, std::string& reason)
{
    reason = std::move(why);
    return false;
}

}  // namespace

bool RecordReader::AddLine(std::string_view line, std::string& reason)
{
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) return true;
    // The last argument turns exceptions off: malformed text gives a discarded value, which the
    // next line refuses.
    Json record = Json::parse(line.begin(), line.end(), nullptr, false);
    if (record.is_discarded() || !record.is_object()) return refuse("malformed record: not a JSON object", reason);
    return addRecord(record, reason);
}

bool RecordReader::addRecord(Json& record, std::string& reason)
{
    const std::string kind = text(record, "rec");
    // Tested before the order checks, so that the reader's own message gets through even ahead of
    // the header or after the end record.
    if (kind == "error") {
        const std::string message = text(record, "message");
        return refuse(message.empty() ? "the DWG reader reported an error" : message, reason);
    }
    if (end_) return refuse("record \"" + kind + "\" after the end record", reason);
    if (kind == "header") {
        if (header_) return refuse("a second header record", reason);
        header_ = true;
        drawing_.version = text(record, "version");
        drawing_.insunits = integer(record, "insunits");
        drawing_.readerErrors = static_cast<unsigned>(integer(record, "errors"));
        return true;
    }
    if (!header_) return refuse("record \"" + kind + "\" before the header", reason);
    if (kind == "layer") {
        DrawingLayer& layer = drawing_.layers[text(record, "name")];
        layer.aci = integer(record, "aci", 7);
        if (record.contains("rgb")) layer.rgb = static_cast<std::uint32_t>(integer(record, "rgb")) & 0xFFFFFF;
        layer.off = flag(record, "off");
        layer.frozen = flag(record, "frozen");
        return true;
    }
    if (kind == "style") {
        drawing_.styles[text(record, "name")] = {text(record, "font"), text(record, "bigFont")};
        return true;
    }
    if (kind == "block") {
        const std::string name = text(record, "name");
        if (name.empty()) return refuse("block record without a name", reason);
        // A repeated name updates the same block and keeps the entities it already has.
        DrawingBlock& block = drawing_.blocks[name];
        block.handle = text(record, "handle");
        block.base = point(record, "base");
        block.xref = flag(record, "xref");
        // Blocks without a handle stay out of the index, where they would all share the empty key.
        if (!block.handle.empty()) drawing_.blockNamesByHandle[block.handle] = name;
        return true;
    }
    if (kind == "ent") {
        if (!record.contains("type")) return refuse("entity record without a type", reason);
        const std::string block = text(record, "block");
        // Counted for model space and blocks alike, as the end record's number covers both.
        ++entities_;
        if (block.empty()) {
            drawing_.modelSpace.push_back(std::move(record));
            return true;
        }
        // Looked up with find, because operator[] would create the unknown block; a block record
        // must therefore come before its entities.
        const auto found = drawing_.blocks.find(block);
        if (found == drawing_.blocks.end()) return refuse("entity of the unknown block \"" + block + "\"", reason);
        found->second.entities.push_back(std::move(record));
        return true;
    }
    if (kind == "end") {
        end_ = true;
        // A missing count becomes -1, which no number of entities equals, so Finish refuses it.
        announced_ = integer(record, "entities", -1);
        return true;
    }
    return refuse("unknown record \"" + kind + "\"", reason);
}

bool RecordReader::Finish(std::string& reason) const
{
    if (!header_) return refuse("no header record", reason);
    if (!end_) return refuse("the records end without an end record", reason);
    if (announced_ != entities_)
        return refuse("the end record counts " + std::to_string(announced_) + " entities, " +
                          std::to_string(entities_) + " came",
                      reason);
    return true;
}

}  // namespace DwgWorks::detail

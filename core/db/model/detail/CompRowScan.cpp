/*
 * Reads one stored JSON row into SCompRowValues with simdjson and refuses rows whose reading could
 * differ from the full parser's. ScanCompRow clears the record, then readRow walks the row's
 * members: memberOf turns each name into an enum value, and readMember picks the target field by
 * the value's type. Repeated property names are looked for last, once the row has been read. After
 * a refusal the record may be partly filled, so its values count only when the result is true.
 */
#include "core/db/model/detail/CompRowScan.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include <simdjson.h>

namespace ZKSmartDB::detail {

namespace {

enum class Member {
    Other,
    Index,
    Id,
    BimId,
    LocationId,
    Type,
    InnerType,
    Name,
    MainType,
    SubType,
    Floor,
    Specialty,
    GroupId,
    Code,
    Dir,
    System,
    Border,
    Height,
    Bottom,
    SubProjectIds,
    AssemblyIds,
    BimProjectIds,
    Properties,
    CimProperties,
    GroupTransf,
    PatchTransf,
    // Sizes the bitset of seen members in readRow, so it has to stay last.
    Count
};

// Holds one entry for each enum value except Other and Count. A new member needs its entry here, a
// larger array size and a place in one of the readers below; without the entry its name reads as
// Other and the value is dropped.
constexpr std::array<std::pair<std::string_view, Member>, 25> kMembers{{
    {"assemblyIds", Member::AssemblyIds},
    {"bimId", Member::BimId},
    {"bimProjectIds", Member::BimProjectIds},
    {"border", Member::Border},
    {"bottom", Member::Bottom},
    {"cimProperties", Member::CimProperties},
    {"code", Member::Code},
    {"dir", Member::Dir},
    {"floor", Member::Floor},
    {"groupId", Member::GroupId},
    {"groupTransf", Member::GroupTransf},
    {"height", Member::Height},
    {"id", Member::Id},
    {"index", Member::Index},
    {"innerType", Member::InnerType},
    {"locationId", Member::LocationId},
    {"mainType", Member::MainType},
    {"name", Member::Name},
    {"patchTransf", Member::PatchTransf},
    {"properties", Member::Properties},
    {"specialty", Member::Specialty},
    {"subProjectIds", Member::SubProjectIds},
    {"subType", Member::SubType},
    {"system", Member::System},
    {"type", Member::Type},
}};

// Names of another length are passed by their size alone, which costs far
// less than the ordered comparisons of a binary search.
Member memberOf(std::string_view key)
{
    for (const auto& [name, member] : kMembers)
        if (name == key)
            return member;
    return Member::Other;
}

using simdjson::dom::element;
using simdjson::dom::element_type;

// A scalar as the row reader takes it: the text of a string, the value of a
// number; anything else (a container too) reads as neither.
struct Scalar
{
    // Points into the parser's own buffers and is valid only until the next parse on this thread,
    // so textOf copies it.
    std::string_view text;
    bool isString = false;
    bool isNull = false;
    bool isInteger = false;
    std::int64_t integer = 0;
    double number = 0.0;
};

// The parse checked the whole text; only the values read here are taken.
Scalar scalarOf(const element& value)
{
    Scalar scalar;
    switch (value.type()) {
    case element_type::INT64:
        scalar.isInteger = true;
        scalar.integer = value.get_int64().value_unsafe();
        scalar.number = double(scalar.integer);
        break;
    case element_type::UINT64:
        // Beyond the signed range: no "index" takes it.
        scalar.isInteger = true;
        // The largest signed value lies above the 32-bit limit that readMember checks, so an
        // "index" this big refuses the row instead of wrapping to a negative number.
        scalar.integer = std::numeric_limits<std::int64_t>::max();
        scalar.number = double(value.get_uint64().value_unsafe());
        break;
    // isInteger stays false even for a whole value: an "index" written as 3.0 is stored as 0.
    case element_type::DOUBLE:
        scalar.number = value.get_double().value_unsafe();
        break;
    case element_type::STRING:
        scalar.isString = true;
        scalar.text = value.get_string().value_unsafe();
        break;
    case element_type::NULL_VALUE:
        scalar.isNull = true;
        break;
    // Booleans, arrays and objects keep the defaults, which read as the empty text and 0.
    default:
        break;
    }
    return scalar;
}

std::string textOf(const Scalar& scalar)
{
    return scalar.isString ? std::string(scalar.text) : std::string();
}

// Null for a member that isn't a plain text, which readMember uses to pass over unknown names and
// list members that hold a scalar.
std::string* textMember(Member member, SCompRowValues& values)
{
    switch (member) {
    case Member::Id: return &values.id;
    case Member::BimId: return &values.bimId;
    case Member::LocationId: return &values.locationId;
    case Member::Type: return &values.type;
    case Member::InnerType: return &values.innerType;
    case Member::Name: return &values.name;
    case Member::MainType: return &values.mainType;
    case Member::SubType: return &values.subType;
    case Member::Floor: return &values.floor;
    case Member::Specialty: return &values.specialty;
    case Member::GroupId: return &values.groupId;
    case Member::Code: return &values.code;
    case Member::Dir: return &values.dir;
    case Member::System: return &values.system;
    default: return nullptr;
    }
}

std::vector<double>* numberList(Member member, SCompRowValues& values)
{
    switch (member) {
    case Member::Border: return &values.border;
    case Member::GroupTransf: return &values.groupTransf;
    case Member::PatchTransf: return &values.patchTransf;
    default: return nullptr;
    }
}

std::vector<std::string>* textList(Member member, SCompRowValues& values)
{
    switch (member) {
    case Member::SubProjectIds: return &values.subProjectIds;
    case Member::AssemblyIds: return &values.assemblyIds;
    case Member::BimProjectIds: return &values.bimProjectIds;
    default: return nullptr;
    }
}

bool readProperties(const element& value, SCompRowValues& values)
{
    const simdjson::dom::object object = value.get_object().value_unsafe();
    for (const auto field : object) {
        // Such a name refuses the whole row, not just this property.
        if (field.key.find('\0') != std::string_view::npos)
            return false;
        // The entry is kept even when its value is no string: {"a": 5} gives the pair "a" and an
        // empty text. Names repeated in the object are both added here and found later by
        // hasRepeatedProperty.
        values.properties.emplace_back(std::string(field.key), textOf(scalarOf(field.value)));
    }
    return true;
}

// Stores one member's value and returns false when the row must go to the full parser. Arrays and
// objects are dealt with first, so the switch below sees scalars only.
bool readMember(Member member, const element& value, SCompRowValues& values)
{
    if (value.type() == element_type::ARRAY) {
        const simdjson::dom::array items = value.get_array().value_unsafe();
        // An element of the wrong type still takes its place in the list, so positions are kept:
        // [1, "x", 3] reads as 1, 0, 3.
        if (std::vector<double>* numbers = numberList(member, values)) {
            for (const element item : items)
                numbers->push_back(scalarOf(item).number);
        } else if (std::vector<std::string>* texts = textList(member, values)) {
            for (const element item : items)
                texts->push_back(textOf(scalarOf(item)));
        }
        // Any other value is kept as its serialized text, which only the document gives.
        return member != Member::CimProperties;
    }
    // An object under a name other than "properties" or "cimProperties" is passed over, and the
    // field keeps its default.
    if (value.type() == element_type::OBJECT)
        return member == Member::Properties ? readProperties(value, values) : member != Member::CimProperties;
    const Scalar scalar = scalarOf(value);
    switch (member) {
    case Member::Index:
        // The check comes before the cast to int: 2147483647 is taken, 2147483648 refuses the row.
        if (scalar.isInteger && (scalar.integer < std::numeric_limits<std::int32_t>::min() ||
                                 scalar.integer > std::numeric_limits<std::int32_t>::max()))
            return false;
        values.index = scalar.isInteger ? int(scalar.integer) : 0;
        return true;
    case Member::CimProperties:
        // A null leaves nothing to keep; any other scalar would be needed as serialized text.
        return scalar.isNull;
    case Member::Height:
        values.height = scalar.number;
        return true;
    case Member::Bottom:
        values.bottom = scalar.number;
        return true;
    default:
        if (std::string* text = textMember(member, values))
            *text = textOf(scalar);
        return true;
    }
}

bool readRow(const std::string& text, SCompRowValues& values)
{
    // One parser per thread lets rows reuse its buffers without locking. Each parse overwrites the
    // previous row's document, so nothing in the record may refer to it.
    thread_local simdjson::dom::parser parser;
    element row;
    // get returns an error code that is nonzero on failure, and the type is asked only after a
    // successful parse.
    if (parser.parse(text.data(), text.size()).get(row) || row.type() != element_type::OBJECT)
        return false;
    std::bitset<std::size_t(Member::Count)> seen;
    const simdjson::dom::object members = row.get_object().value_unsafe();
    for (const auto field : members) {
        const Member member = memberOf(field.key);
        // Names outside the table share the value Other, so they aren't tracked and may repeat
        // without refusing the row.
        if (member != Member::Other) {
            if (seen.test(std::size_t(member)))
                return false;
            seen.set(std::size_t(member));
        }
        // Records that the name was present, whatever its value: "index": null sets hasIndex and
        // leaves index at 0.
        values.hasIndex = values.hasIndex || member == Member::Index;
        if (!readMember(member, field.value, values))
            return false;
    }
    return true;
}

bool hasRepeatedProperty(std::vector<std::pair<std::string, std::string>>& properties)
{
    // Sorting puts equal names next to each other for the single pass below. It also means that an
    // accepted row gives its properties ordered by name, not in the order of the text.
    std::sort(properties.begin(), properties.end());
    return std::adjacent_find(properties.begin(), properties.end(), [](const auto& a, const auto& b) {
               return a.first == b.first;
           }) != properties.end();
}

}  // namespace

bool ScanCompRow(const std::string& text, SCompRowValues& values)
{
    // The lists are filled by appending, so values left from an earlier row would mix with this
    // one's.
    values = SCompRowValues();
    return readRow(text, values) && !hasRepeatedProperty(values.properties);
}

}  // namespace ZKSmartDB::detail

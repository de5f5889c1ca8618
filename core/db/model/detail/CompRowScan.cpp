#include "core/db/model/detail/CompRowScan.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <limits>
#include <string_view>

#include <nlohmann/json.hpp>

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
    Count
};

// Sorted by name.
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

Member memberOf(std::string_view key)
{
    const auto found = std::lower_bound(kMembers.begin(), kMembers.end(), key,
                                        [](const auto& entry, std::string_view name) { return entry.first < name; });
    return found != kMembers.end() && found->first == key ? found->second : Member::Other;
}

using Sax = nlohmann::json_sax<nlohmann::json>;

// Depth 1 is the row object, depth 2 the container that is a member's value,
// deeper containers are elements or property values read as one default.
class RowScanner : public Sax
{
public:
    explicit RowScanner(SCompRowValues& values) : m_values(values) {}

    bool null() override
    {
        Scalar value;
        value.isNull = true;
        return scalar(value);
    }
    bool boolean(bool) override { return scalar(Scalar{}); }
    bool number_integer(number_integer_t value) override { return scalar(integer(value)); }
    bool number_unsigned(number_unsigned_t value) override
    {
        return scalar(integer(value <= std::uint64_t(std::numeric_limits<std::int64_t>::max())
                                  ? std::int64_t(value)
                                  : std::numeric_limits<std::int64_t>::max(),
                              double(value)));
    }
    bool number_float(number_float_t value, const string_t&) override
    {
        Scalar number;
        number.isNumber = true;
        number.number = value;
        return scalar(number);
    }
    bool string(string_t& text) override
    {
        Scalar value;
        value.text = &text;
        return scalar(value);
    }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_array() override { return close(); }
    bool key(string_t& name) override
    {
        if (m_depth == 1) {
            m_member = memberOf(name);
            if (m_member == Member::Other)
                return true;
            if (m_seen.test(std::size_t(m_member)))
                return false;
            m_seen.set(std::size_t(m_member));
            m_values.hasIndex = m_values.hasIndex || m_member == Member::Index;
            return true;
        }
        if (m_depth == 2 && m_member == Member::Properties && !m_valueIsArray) {
            if (name.find('\0') != std::string::npos)
                return false;
            m_values.properties.emplace_back(name, std::string());
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    struct Scalar
    {
        const std::string* text = nullptr;
        bool isNull = false;
        bool isNumber = false;
        bool isInteger = false;
        std::int64_t integer = 0;
        double number = 0.0;
    };

    static Scalar integer(std::int64_t value) { return integer(value, double(value)); }
    static Scalar integer(std::int64_t value, double asDouble)
    {
        Scalar number;
        number.isNumber = true;
        number.isInteger = true;
        number.integer = value;
        number.number = asDouble;
        return number;
    }

    bool open(bool array)
    {
        ++m_depth;
        if (m_depth == 1)
            return !array;
        if (m_depth == 2) {
            m_valueIsArray = array;
            // A container read as a plain member gives its default, as any other type.
            return m_member != Member::CimProperties;
        }
        if (m_depth == 3)
            return scalar(Scalar{}, 2);
        return true;
    }

    bool close()
    {
        --m_depth;
        return true;
    }

    bool scalar(const Scalar& value) { return scalar(value, m_depth); }

    bool scalar(const Scalar& value, int depth)
    {
        if (depth == 0)
            return false;
        if (depth == 1)
            return member(value);
        if (depth == 2)
            element(value);
        return true;
    }

    // A value of the row object.
    bool member(const Scalar& value)
    {
        switch (m_member) {
        case Member::Index:
            if (value.isInteger && (value.integer < std::numeric_limits<std::int32_t>::min() ||
                                    value.integer > std::numeric_limits<std::int32_t>::max()))
                return false;
            m_values.index = value.isInteger ? int(value.integer) : 0;
            return true;
        case Member::CimProperties:
            // Any other value is kept as its serialized text, which only the document gives.
            return value.isNull;
        case Member::Height:
            m_values.height = value.number;
            return true;
        case Member::Bottom:
            m_values.bottom = value.number;
            return true;
        default:
            if (std::string* text = textMember(); text && value.text)
                *text = *value.text;
            return true;
        }
    }

    // An element of a member's array, or a property value.
    void element(const Scalar& value)
    {
        const auto text = [&value] { return value.text ? *value.text : std::string(); };
        if (!m_valueIsArray) {
            if (m_member == Member::Properties)
                m_values.properties.back().second = text();
            return;
        }
        switch (m_member) {
        case Member::Border:
            m_values.border.push_back(value.number);
            break;
        case Member::GroupTransf:
            m_values.groupTransf.push_back(value.number);
            break;
        case Member::PatchTransf:
            m_values.patchTransf.push_back(value.number);
            break;
        case Member::SubProjectIds:
            m_values.subProjectIds.push_back(text());
            break;
        case Member::AssemblyIds:
            m_values.assemblyIds.push_back(text());
            break;
        case Member::BimProjectIds:
            m_values.bimProjectIds.push_back(text());
            break;
        default:
            break;
        }
    }

    std::string* textMember()
    {
        switch (m_member) {
        case Member::Id: return &m_values.id;
        case Member::BimId: return &m_values.bimId;
        case Member::LocationId: return &m_values.locationId;
        case Member::Type: return &m_values.type;
        case Member::InnerType: return &m_values.innerType;
        case Member::Name: return &m_values.name;
        case Member::MainType: return &m_values.mainType;
        case Member::SubType: return &m_values.subType;
        case Member::Floor: return &m_values.floor;
        case Member::Specialty: return &m_values.specialty;
        case Member::GroupId: return &m_values.groupId;
        case Member::Code: return &m_values.code;
        case Member::Dir: return &m_values.dir;
        case Member::System: return &m_values.system;
        default: return nullptr;
        }
    }

    SCompRowValues& m_values;
    std::bitset<std::size_t(Member::Count)> m_seen;
    Member m_member = Member::Other;
    bool m_valueIsArray = false;
    int m_depth = 0;
};

bool hasRepeatedProperty(std::vector<std::pair<std::string, std::string>>& properties)
{
    std::sort(properties.begin(), properties.end());
    return std::adjacent_find(properties.begin(), properties.end(), [](const auto& a, const auto& b) {
               return a.first == b.first;
           }) != properties.end();
}

}  // namespace

bool ScanCompRow(const std::string& text, SCompRowValues& values)
{
    values = SCompRowValues();
    RowScanner scanner(values);
    return nlohmann::json::sax_parse(text, &scanner) && !hasRepeatedProperty(values.properties);
}

}  // namespace ZKSmartDB::detail

// Property records of templates, components and installation items, and the
// corrections of each specialty.
#include <vector>

#include "core/db/import/PropertyKeyTables.h"
#include "core/db/import/SZKDBAttrTables.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

namespace {

// Ids passed to GetPropKey to find the record that a correction below changes or adds.
constexpr std::uint32_t kZkimTypeId = 41;
constexpr std::uint32_t kCutColumnHatId = 6002;
constexpr std::uint32_t kSlopingTypeId = 9005;
constexpr std::uint32_t kSlopingValueId = 9006;
constexpr std::uint32_t kProtectionThicknessId = 20004;
constexpr std::uint32_t kConduitPressId = 20005;
constexpr ZKIM::Product::EZKIMComponentType kPipeFittingType = ZKIM::Product::eCompPipeFitting;

enum CustomField : std::int32_t
{
    kFieldName = 0,
    kFieldValue = 1,
    kFieldUnit = 3,
    kFieldKey = 4,
    kFieldGroup = 8,
};

// Null means the field is absent, unlike a field with empty text. The pointer leads into the
// attribute and lasts no longer than it.
const std::wstring* field(const zkim::ZKIMCustomAttribute& attribute, std::int32_t number)
{
    auto found = attribute.find(number);
    return found == attribute.end() ? nullptr : &found->second;
}

std::wstring fieldText(const zkim::ZKIMCustomAttribute& attribute, std::int32_t number)
{
    const std::wstring* text = field(attribute, number);
    return text ? *text : std::wstring();
}

// Skips ids without a key. Each value is a pair of texts, and the second is taken unless it is
// empty: ("3", "C30") gives C30, ("3", "") gives 3. An entry already in props wins.
void readIdProperties(BimPropertyMap& props, const zkim::ZKIMPropertyMap& values)
{
    for (const auto& [id, value] : values) {
        std::optional<std::wstring> key = GetPropKey(id);
        if (!key)
            continue;
        SZKDBBimProperty property;
        property.name = GetPropDisplayName(id).value_or(std::wstring());
        property.value = value.second.empty() ? value.first : value.second;
        props.emplace(*key, std::move(property));
    }
}

// The record stored under the key of `id`, or null.
SZKDBBimProperty* propertyOfId(BimPropertyMap& props, std::uint32_t id)
{
    std::optional<std::wstring> key = GetPropKey(id);
    if (!key)
        return nullptr;
    auto found = props.find(*key);
    return found == props.end() ? nullptr : &found->second;
}

}  // namespace

// The number that GetProductProperties takes. Revit and other share 3, and an unknown specialty
// gets 4 rather than an error.
std::uint32_t ProductTypeOfSpecialty(std::uint32_t specialty)
{
    switch (specialty) {
    case kSpecialtyCivil:
        return 1;
    case kSpecialtyInstall:
        return 2;
    case kSpecialtyRebar:
        return 0;
    case kSpecialtyRevit:
    case kSpecialtyOther:
        return 3;
    default:
        return 4;
    }
}

ZkimPropertySource PropertySourceOf(zkim::IZKIMTemplate* object)
{
    return {object->GetPropertyProvider(true), object->GetComponentType()};
}

ZkimPropertySource PropertySourceOf(zkim::IZKIMComponent* object)
{
    return {object->GetPropertyProvider(true), object->GetComponentType()};
}

// Fills props in the order product, other, custom; emplace keeps the first record of a key, so a
// custom attribute cannot replace a product property. The corrections come last because they
// change records read here, and they run without a provider too, as the type record needs only
// source.type. Props must not hold records corrected by an earlier call, since some corrections
// cannot be repeated.
void ReadProductProps(BimPropertyMap& props, std::uint32_t specialty, const ZkimPropertySource& source)
{
    if (source.provider) {
        readIdProperties(props, source.provider->GetProductProperties(ProductTypeOfSpecialty(specialty)));
        readIdProperties(props, source.provider->GetOtherProperties());
        for (const zkim::ZKIMCustomAttribute& attribute : source.provider->GetCustomAttributes()) {
            const std::wstring* key = field(attribute, kFieldKey);
            const std::wstring* value = field(attribute, kFieldValue);
            if (!key || !value)
                continue;
            props.emplace(*key, SZKDBBimProperty{fieldText(attribute, kFieldName), *value,
                                                 fieldText(attribute, kFieldUnit), std::wstring()});
        }
    }
    if (specialty == kSpecialtyCivil)
        AddZkimTypeProp(props, source);
    else if (specialty == kSpecialtyInstall)
        FinishInstallProps(props, source);
    else if (specialty == kSpecialtyRebar)
        FinishRebarProps(props, source);
}

// Unlike ReadProductProps, uses the name as key when there is no key field, keeps the group, and
// applies no specialty corrections. An attribute without a value, or with neither key nor name, is
// skipped.
void ReadCustomProps(BimPropertyMap& props, const ZkimPropertySource& source)
{
    if (!source.provider)
        return;
    for (const zkim::ZKIMCustomAttribute& attribute : source.provider->GetCustomAttributes()) {
        const std::wstring* key = field(attribute, kFieldKey);
        if (!key)
            key = field(attribute, kFieldName);
        const std::wstring* value = field(attribute, kFieldValue);
        if (!key || !value)
            continue;
        props.emplace(*key, SZKDBBimProperty{fieldText(attribute, kFieldName), *value,
                                             fieldText(attribute, kFieldUnit), fieldText(attribute, kFieldGroup)});
    }
}

// Adds nothing when the component type has no associated name, and leaves an existing record
// alone.
void AddZkimTypeProp(BimPropertyMap& props, const ZkimPropertySource& source)
{
    std::wstring associated;
    if (!ZKIM::Interface::GetZKIMCompAssociatedName(source.type, associated))
        return;
    props.emplace(GetPropKey(kZkimTypeId).value_or(std::wstring()),
                  SZKDBBimProperty{GetPropDisplayName(kZkimTypeId).value_or(std::wstring()), associated,
                                   std::wstring(), std::wstring()});
}

// With pressure "25" and thickness "0.6" the texts change places; with pressure "1.6" they stay.
// Both must be present and filled. Pipe fittings get no type record.
void FinishInstallProps(BimPropertyMap& props, const ZkimPropertySource& source)
{
    SZKDBBimProperty* press = propertyOfId(props, kConduitPressId);
    SZKDBBimProperty* thickness = propertyOfId(props, kProtectionThicknessId);
    // The database holds these two swapped unless the pressure has a decimal point.
    if (press && thickness && !press->value.empty() && !thickness->value.empty() &&
        press->value.find(L'.') == std::wstring::npos)
        std::swap(press->value, thickness->value);
    if (source.type != kPipeFittingType)
        AddZkimTypeProp(props, source);
}

void FinishRebarProps(BimPropertyMap& props, const ZkimPropertySource& source)
{
    SZKDBBimProperty* slopingType = propertyOfId(props, kSlopingTypeId);
    SZKDBBimProperty* slopingValue = propertyOfId(props, kSlopingValueId);
    if (slopingType && slopingValue) {
        const std::size_t at = slopingValue->value.find(L'@');
        if (at != std::wstring::npos)
            slopingValue->value = slopingType->value == L"按放坡角度" ? slopingValue->value.substr(0, at)
                                                                  : slopingValue->value.substr(at + 1);
    }
    // Exactly "0" becomes 否 and all else, even empty text, 是. A second run would turn 否 into 是, so
    // this is for one call per map.
    if (SZKDBBimProperty* cut = propertyOfId(props, kCutColumnHatId))
        cut->value = cut->value == L"0" ? L"否" : L"是";
    AddZkimTypeProp(props, source);
}

// The text "a:1$b:2" gives two records whose key is also their name. A part that does not split
// into exactly two, such as "a:1:2", is dropped, and the first of two equal keys stays.
void ParseAttrText(const std::wstring& text, BimPropertyMap& props)
{
    std::vector<std::wstring> parts;
    CZKTLStrTool::SplitStrToStrAry(text, parts, L"$");
    for (const std::wstring& part : parts) {
        std::vector<std::wstring> nameValue;
        CZKTLStrTool::SplitStrToStrAry(part, nameValue, L":");
        if (nameValue.size() == 2)
            props.emplace(nameValue[0], SZKDBBimProperty{nameValue[0], nameValue[1], std::wstring(), std::wstring()});
    }
}

}  // namespace ZKSmartDB

/*
 * Reads the attribute records of a bound project into tables and finds them again by key.
 * LoadFromBoundProject fills the floor keys, lets the database load its collections, and then
 * builds the records: installation items through LoadInstall, the other specialties through
 * LoadTemplates. Templates have to be read before components, because component records look up
 * and point to template records. FindPrivateAttr rebuilds the key the loaders stored, so both
 * sides depend on privateKey and on the same floor keys.
 */
#include "core/db/import/SZKDBAttrTables.h"

#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

namespace {

std::wstring lowerCase(std::wstring text)
{
    CZKTLStrTool::MakeLower(text);
    return text;
}

// Floor key "3", GUID "ab" and attribute "W1" give "3$ab#W1". The loaders pass the GUID in lower
// case.
std::wstring privateKey(const std::wstring& floorKey, const std::wstring& guidText, const std::wstring& attrName)
{
    return floorKey + L"$" + guidText + L"#" + attrName;
}

bool readsProductProps(std::uint32_t specialty)
{
    // A range test, so it depends on the numeric order of the specialty constants: a new one
    // between civil and rebar would be included.
    return specialty >= kSpecialtyCivil && specialty <= kSpecialtyRebar;
}

bool readsCustomProps(std::uint32_t specialty)
{
    return specialty == kSpecialtyRevit || specialty == kSpecialtyOther;
}

// A specialty that neither test accepts leaves the properties empty.
void fillTemplateProps(CZKDBTemplateAttr& record)
{
    const ZkimPropertySource source = PropertySourceOf(record.zkimTemplate);
    if (readsProductProps(record.specialty))
        ReadProductProps(record.props, record.specialty, source);
    else if (readsCustomProps(record.specialty))
        ReadCustomProps(record.props, source);
}

// Appends the library's last error text, so it has to be called right after the failed call,
// before another one can replace that text.
ZKSmartTool::Status loadFailure(const char* what)
{
    return ZKSmartTool::Status::Failure(std::string("cannot read the ") + what + " of the attribute database: " +
                                        zkim::GetLastErrorText());
}

}  // namespace

// Needs component, specialty and template to be set beforehand, since it reads all three.
void CZKDBPrivateAttr::FillProps()
{
    if (!zkimComp)
        return;
    const ZkimPropertySource source = PropertySourceOf(zkimComp);
    if (readsProductProps(specialty)) {
        ReadProductProps(props, specialty, source);
        // The component's own values are read first and a map's insert keeps existing keys, so
        // they win: own b=300 with template b=200, h=500 gives b=300, h=500.
        if (templateAttr)
            props.insert(templateAttr->props.begin(), templateAttr->props.end());
    } else if (readsCustomProps(specialty)) {
        ReadCustomProps(props, source);
    }
}

ZKSmartTool::Status SZKDBAttrTables::LoadFromBoundProject()
{
    // Comes first because LoadInstall drops items whose floor has no key, and FindPrivateAttr
    // needs the same keys later.
    if (zkim::IZKIMFloorKeyObject* floors = zkimProj->GetFloorKeyObject())
        floors->FillFloorKeys(floorKeys);
    if (specialty == kSpecialtyInstall) {
        zkim::IZKIMInstallObject* install = zkimProj->GetInstallObject(true);
        zkim::IZKIMInstallCollection* items = install ? install->GetInstallCollection(true) : nullptr;
        // Only a failed Load is an error. An absent collection is passed over and leaves the table
        // without items.
        if (items && !items->Load())
            return loadFailure("installation items");
        LoadInstall();
        return {};
    }
    std::list<std::uint32_t> codes;
    GetLoadCodes(codes);
    zkim::IZKIMTemplateCollection* templates = zkimProj->GetTemplateCollection(true);
    if (templates && !templates->Load(codes))
        return loadFailure("templates");
    zkim::IZKIMComponentCollection* components = zkimProj->GetComponentCollection(true);
    if (components && !components->Load(codes))
        return loadFailure("components");
    LoadTemplates();
    return {};
}

// Appends to `codes` without clearing it; an unknown specialty adds nothing.
void SZKDBAttrTables::GetLoadCodes(std::list<std::uint32_t>& codes) const
{
    switch (specialty) {
    case kSpecialtyCivil:
    case kSpecialtyOther:
        codes.insert(codes.end(), {0, 6});
        break;
    case kSpecialtyInstall:
        codes.insert(codes.end(), {1, 2, 3, 4, 5});
        break;
    case kSpecialtyRebar:
        codes.insert(codes.end(), {0, 7});
        break;
    case kSpecialtyRevit:
        codes.push_back(0);
        break;
    default:
        break;
    }
}

void SZKDBAttrTables::LoadTemplates()
{
    // Must stay ahead of ReadPrivateAttrs, which would otherwise find no template and skip every
    // part.
    ReadTemplateAttrs();
    ReadPrivateAttrs();
}

void SZKDBAttrTables::ReadTemplateAttrs()
{
    zkim::IZKIMTemplateCollection* collection = zkimProj->GetTemplateCollection(true);
    if (!collection)
        return;
    for (const auto& [name, zkimTemplate] : collection->GetTemplateMap()) {
        auto record = std::make_shared<CZKDBTemplateAttr>();
        record->zkimTemplate = zkimTemplate;
        record->specialty = specialty;
        fillTemplateProps(*record);
        templateAttrs[name] = record;
        if (!zkimTemplate->HasSubTemplate())
            continue;
        for (zkim::IZKIMTemplate* sub : zkimTemplate->GetSubTemplates()) {
            auto subRecord = std::make_shared<CZKDBTemplateAttr>();
            subRecord->zkimTemplate = sub;
            subRecord->specialty = specialty;
            subRecord->name = zkimTemplate->GetName() + L"-" + sub->GetName();
            fillTemplateProps(*subRecord);
            // The key joins the names with "#" ("T1#A") while the record's name uses "-" ("T1-A").
            // ReadPrivateAttrs looks parts up by the "#" form.
            templateAttrs[name + L"#" + sub->GetName()] = subRecord;
        }
    }
    collection->Release();
}

void SZKDBAttrTables::ReadPrivateAttrs()
{
    zkim::IZKIMComponentCollection* collection = zkimProj->GetComponentCollection(true);
    if (!collection)
        return;
    for (const auto& [guidText, component] : collection->GetComponentMap()) {
        const std::wstring guid = lowerCase(guidText);
        const std::wstring templateName = component->GetTemplateName();
        auto foundTemplate = templateAttrs.find(templateName);
        const bool hasTemplate = foundTemplate != templateAttrs.end();

        auto record = std::make_shared<CZKDBPrivateAttr>();
        // A plain pointer to a record owned by templateAttrs, so that record has to live as long
        // as this one. Without a template the component is still stored, with its own properties
        // only.
        record->templateAttr = hasTemplate ? foundTemplate->second.get() : nullptr;
        record->zkimComp = component;
        record->specialty = specialty;
        record->FillProps();
        const std::wstring componentKey = privateKey(component->GetFloorKey(), guid, component->GetAttrName());
        privateAttrs[componentKey] = record;

        // Parts are read only below a component whose template was found, since their template
        // names derive from it.
        if (!hasTemplate || !component->HasParts())
            continue;
        for (const auto& [partKey, part] : component->GetPartMap()) {
            // For template "T1" and part "A" the lookup is "T1#A", except for kSpecialtyOther,
            // where the part uses "T1" itself.
            const std::wstring partTemplate =
                specialty == kSpecialtyOther ? templateName : templateName + L"#" + part->GetAttrName();
            auto partTemplateRecord = templateAttrs.find(partTemplate);
            if (partTemplateRecord == templateAttrs.end())
                continue;
            auto partRecord = std::make_shared<CZKDBPrivateAttr>();
            partRecord->templateAttr = partTemplateRecord->second.get();
            partRecord->zkimComp = part;
            partRecord->specialty = specialty;
            partRecord->FillProps();
            // With the component key "3$ab#W1", part "A" is stored as "3$ab#W1-A", so
            // FindPrivateAttr reaches it with the attribute name "W1-A".
            privateAttrs[componentKey + L"-" + part->GetAttrName()] = partRecord;
        }
    }
    collection->Release();
}

void SZKDBAttrTables::LoadInstall()
{
    zkim::IZKIMInstallObject* install = zkimProj->GetInstallObject(true);
    zkim::IZKIMInstallCollection* collection = install ? install->GetInstallCollection(true) : nullptr;
    if (!collection)
        return;
    // Points into the collection's items, which is why Release comes only after the second loop.
    std::map<std::wstring, const zkim::SZKIMInstallItem*> kept;
    for (const zkim::SZKIMInstallItem& item : collection->GetItems()) {
        if (item.guidText.find(L'$') != std::wstring::npos)
            continue;
        std::wstring text = item.guidText;
        CZKTLStrTool::TrimLeftStr(text, L"*");
        // emplace keeps the first item of a text: if "*12" comes before "12", both reduce to "12"
        // and the starred one stays.
        kept.emplace(text, &item);
    }
    for (const auto& [text, item] : kept) {
        auto floorKey = floorKeys.find(item->floorName);
        // The key needs the floor's key, so an item on an unknown floor is left out.
        if (floorKey == floorKeys.end())
            continue;
        auto record = std::make_shared<CZKDBPrivateAttr>();
        record->specialty = specialty;
        // These records have no zkimComp, so their properties come from the item's text and not
        // from FillProps.
        ParseAttrText(item->attrText, record->props);
        privateAttrs[privateKey(floorKey->second, lowerCase(text), item->attrName)] = record;
    }
    collection->Release();
}

// Gives null for an unknown floor as well as for a missing record. The GUID is used as passed, so
// it has to be in lower case already. The record stays owned by the table.
CZKDBPrivateAttr* SZKDBAttrTables::FindPrivateAttr(const std::wstring& floorName, const std::wstring& guidText,
                                                   const std::wstring& attrName) const
{
    auto floorKey = floorKeys.find(floorName);
    if (floorKey == floorKeys.end())
        return nullptr;
    auto found = privateAttrs.find(privateKey(floorKey->second, guidText, attrName));
    return found == privateAttrs.end() ? nullptr : found->second.get();
}

}  // namespace ZKSmartDB

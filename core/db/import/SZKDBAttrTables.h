#pragma once

// The BIM properties of a project-data package's attribute database:
// template records shared by the components of a template, private records
// per component (and part) or installation item, looked up by the import.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "core/db/base/IZKDBComp.h"
#include "core/tool/util/Status.h"
#include "platform/zkimdb/ZKIMDB.h"

namespace ZKSmartDB {

namespace zkim = ZKIMEXPIMP::Interface;

// Specialty codes of a package.
enum : std::uint32_t
{
    kSpecialtyNone = 0,
    kSpecialtyCivil = 1,
    kSpecialtyInstall = 2,
    kSpecialtyRebar = 3,
    kSpecialtyRevit = 4,
    kSpecialtyOther = 5,
};

// The product type the database reads properties of, by specialty code.
std::uint32_t ProductTypeOfSpecialty(std::uint32_t specialty);

// What the property readers need of a template, component or part.
struct ZkimPropertySource
{
    zkim::IZKIMPropertyProvider* provider = nullptr;
    ZKIM::Product::EZKIMComponentType type{};
};

ZkimPropertySource PropertySourceOf(zkim::IZKIMTemplate* object);
ZkimPropertySource PropertySourceOf(zkim::IZKIMComponent* object);

struct CZKDBTemplateAttr
{
    zkim::IZKIMTemplate* zkimTemplate = nullptr;
    std::uint32_t specialty = kSpecialtyNone;
    // Empty for a template; "template-sub" for a sub-template.
    std::wstring name;
    BimPropertyMap props;
};

struct CZKDBPrivateAttr
{
    CZKDBTemplateAttr* templateAttr = nullptr;
    // Null for installation items.
    zkim::IZKIMComponent* zkimComp = nullptr;
    std::uint32_t specialty = kSpecialtyNone;
    BimPropertyMap props;

    void FillProps();
};

struct SZKDBAttrTables
{
    zkim::CZKIMDBManager* zkimMgr = nullptr;
    zkim::IZKIMRWProjectObject* zkimProj = nullptr;
    std::uint32_t specialty = kSpecialtyNone;
    // By template name, and by "template#sub".
    std::map<std::wstring, std::shared_ptr<CZKDBTemplateAttr>> templateAttrs;
    // By "floorKey$guid#attrName" (parts: "...#attrName-partAttrName"), GUID in lower case.
    std::map<std::wstring, std::shared_ptr<CZKDBPrivateAttr>> privateAttrs;
    // Floor name → floor key.
    std::map<std::wstring, std::wstring> floorKeys;

    // Floor keys, then the collections of the specialty, then the records; a
    // collection the database cannot give fails with the reason.
    ZKSmartTool::Status LoadFromBoundProject();
    void GetLoadCodes(std::list<std::uint32_t>& codes) const;
    // After the bound project object's collections were loaded with GetLoadCodes.
    void LoadTemplates();
    void LoadInstall();
    void ReadTemplateAttrs();
    void ReadPrivateAttrs();
    // Null when the floor or the record is unknown; the GUID text is used as given.
    CZKDBPrivateAttr* FindPrivateAttr(const std::wstring& floorName, const std::wstring& guidText,
                                      const std::wstring& attrName) const;
};

// Property readers and the corrections per specialty. Every insert keeps a key
// that is already present.
void ReadProductProps(BimPropertyMap& props, std::uint32_t specialty, const ZkimPropertySource& source);
void ReadCustomProps(BimPropertyMap& props, const ZkimPropertySource& source);
void AddZkimTypeProp(BimPropertyMap& props, const ZkimPropertySource& source);
void FinishInstallProps(BimPropertyMap& props, const ZkimPropertySource& source);
void FinishRebarProps(BimPropertyMap& props, const ZkimPropertySource& source);
// "name:value$name:value..." of an installation item.
void ParseAttrText(const std::wstring& text, BimPropertyMap& props);

}  // namespace ZKSmartDB

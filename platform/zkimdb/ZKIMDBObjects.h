#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "platform/zkimmodel/ZKIMModel.h"

namespace ZKIMEXPIMP::Interface {

// A property value: two texts (the second, when set, is the displayed one).
struct SZKIMPropValue
{
    std::wstring first;
    std::wstring second;
};

// Property values by property id.
using ZKIMPropertyMap = std::map<std::uint32_t, SZKIMPropValue>;
// One custom attribute: texts by field (0 name, 1 value, 3 unit, 4 key, 8 group).
using ZKIMCustomAttribute = std::map<std::int32_t, std::wstring>;

struct SZKIMInstallItem
{
    std::wstring floorName;
    std::wstring guidText;
    std::wstring attrName;
    std::wstring attrText;
};

// Every object below belongs to the bound project object and lives until its
// Release; none is deleted by its user. Single-threaded.

class IZKIMPropertyProvider
{
public:
    // The product properties stored for that product type.
    virtual ZKIMPropertyMap GetProductProperties(std::uint32_t productType) const = 0;
    virtual ZKIMPropertyMap GetOtherProperties() const = 0;
    // In stored order.
    virtual std::list<ZKIMCustomAttribute> GetCustomAttributes() const = 0;

protected:
    ~IZKIMPropertyProvider() = default;
};

class IZKIMTemplate
{
public:
    virtual std::wstring GetName() const = 0;
    virtual bool HasSubTemplate() const = 0;
    // In stored order.
    virtual std::vector<IZKIMTemplate*> GetSubTemplates() const = 0;
    virtual ZKIM::Product::EZKIMComponentType GetComponentType() const = 0;
    // With `create` false, null when nothing is stored for the template.
    virtual IZKIMPropertyProvider* GetPropertyProvider(bool create) = 0;

protected:
    ~IZKIMTemplate() = default;
};

// A component, or a part of one (parts answer the same calls).
class IZKIMComponent
{
public:
    virtual std::wstring GetGuidText() const = 0;
    virtual std::wstring GetFloorKey() const = 0;
    virtual std::wstring GetAttrName() const = 0;
    virtual std::wstring GetTemplateName() const = 0;
    virtual bool HasParts() const = 0;
    // Parts by part key.
    virtual const std::map<std::wstring, IZKIMComponent*>& GetPartMap() const = 0;
    virtual ZKIM::Product::EZKIMComponentType GetComponentType() const = 0;
    virtual IZKIMPropertyProvider* GetPropertyProvider(bool create) = 0;

protected:
    ~IZKIMComponent() = default;
};

// Collections are empty until loaded; Release empties them again (the objects
// handed out stay valid until the project object's Release).
class IZKIMTemplateCollection
{
public:
    // The templates (with their sub-templates) of the given data codes; false,
    // with GetLastErrorText, when the database cannot be read.
    virtual bool Load(const std::list<std::uint32_t>& codes) = 0;
    virtual void Release() = 0;
    // Top-level templates by name.
    virtual const std::map<std::wstring, IZKIMTemplate*>& GetTemplateMap() const = 0;

protected:
    ~IZKIMTemplateCollection() = default;
};

class IZKIMComponentCollection
{
public:
    // The components (with their parts) of the given data codes.
    virtual bool Load(const std::list<std::uint32_t>& codes) = 0;
    virtual void Release() = 0;
    // Components by GUID text as stored.
    virtual const std::map<std::wstring, IZKIMComponent*>& GetComponentMap() const = 0;

protected:
    ~IZKIMComponentCollection() = default;
};

class IZKIMInstallCollection
{
public:
    virtual bool Load() = 0;
    virtual void Release() = 0;
    // In stored order.
    virtual const std::vector<SZKIMInstallItem>& GetItems() const = 0;

protected:
    ~IZKIMInstallCollection() = default;
};

class IZKIMInstallObject
{
public:
    virtual IZKIMInstallCollection* GetInstallCollection(bool create) = 0;

protected:
    ~IZKIMInstallObject() = default;
};

class IZKIMFloorKeyObject
{
public:
    // Adds floor name → floor key for every stored floor.
    virtual void FillFloorKeys(std::map<std::wstring, std::wstring>& floorKeys) const = 0;

protected:
    ~IZKIMFloorKeyObject() = default;
};

// The project of a bound database. Its getters make their object on the first
// call with `create` true and give null before that with `create` false.
class IZKIMRWProjectObject
{
public:
    // Ends every object of the project; the project object answers null afterwards.
    virtual void Release() = 0;
    virtual IZKIMFloorKeyObject* GetFloorKeyObject() = 0;
    virtual IZKIMComponentCollection* GetComponentCollection(bool create) = 0;
    virtual IZKIMTemplateCollection* GetTemplateCollection(bool create) = 0;
    virtual IZKIMInstallObject* GetInstallObject(bool create) = 0;

protected:
    ~IZKIMRWProjectObject() = default;
};

// Reason of the calling thread's last failed load or write.
const std::string& GetLastErrorText();

}  // namespace ZKIMEXPIMP::Interface

/*
 * Holds the in-memory form of templates and components with their properties. The row readers fill
 * the public fields directly, and users see the items only through the const getters of the
 * interfaces. Links between items are plain pointers: an ItemPool owns every item, parent and
 * child alike, so all of them end together.
 */
#pragma once

#include "platform/zkimdb/ZKIMDBObjects.h"

namespace ZKIMEXPIMP::Interface::detail {

// The properties stored for one template or component.
class PropertyProvider final : public IZKIMPropertyProvider
{
public:
    ZKIMPropertyMap GetProductProperties(std::uint32_t productType) const override;
    ZKIMPropertyMap GetOtherProperties() const override { return other; }
    std::list<ZKIMCustomAttribute> GetCustomAttributes() const override { return custom; }

    // Decides whether GetPropertyProvider(false) gives null, so a new kind of property has to be
    // tested here too.
    bool Empty() const { return product.empty() && other.empty() && custom.empty(); }

    std::map<std::uint32_t, ZKIMPropertyMap> product;  // by product type
    ZKIMPropertyMap other;
    // One map for each stored attribute, in sequence order; readProperties appends to the last one
    // while its rows continue.
    std::list<ZKIMCustomAttribute> custom;
};

class Template final : public IZKIMTemplate
{
public:
    std::wstring GetName() const override { return name; }
    bool HasSubTemplate() const override { return !subTemplates.empty(); }
    std::vector<IZKIMTemplate*> GetSubTemplates() const override { return subTemplates; }
    ZKIM::Product::EZKIMComponentType GetComponentType() const override { return type; }
    IZKIMPropertyProvider* GetPropertyProvider(bool create) override;

    std::wstring name;
    ZKIM::Product::EZKIMComponentType type{};
    // Not owned. Filled in id order while the rows are read, after the parent itself was created.
    std::vector<IZKIMTemplate*> subTemplates;
    PropertyProvider properties;
};

class Component final : public IZKIMComponent
{
public:
    std::wstring GetGuidText() const override { return guidText; }
    std::wstring GetFloorKey() const override { return floorKey; }
    std::wstring GetAttrName() const override { return attrName; }
    std::wstring GetTemplateName() const override { return templateName; }
    bool HasParts() const override { return !parts.empty(); }
    const std::map<std::wstring, IZKIMComponent*>& GetPartMap() const override { return parts; }
    ZKIM::Product::EZKIMComponentType GetComponentType() const override { return type; }
    IZKIMPropertyProvider* GetPropertyProvider(bool create) override;

    std::wstring guidText;
    std::wstring floorKey;
    std::wstring attrName;
    std::wstring templateName;
    ZKIM::Product::EZKIMComponentType type{};
    // Keyed by part key and not owned. A part can have parts of its own, so walking a component
    // may need recursion.
    std::map<std::wstring, IZKIMComponent*> parts;
    PropertyProvider properties;
};

}  // namespace ZKIMEXPIMP::Interface::detail

/*
 * Declares the project object and the collections it hands out. All of them borrow the sqlite
 * handle, which must stay open as long as they are used. Template and component collections keep
 * only maps of pointers, while the items live in the project's single ItemPool; install items are
 * stored by value in their collection.
 */
#pragma once

#include <memory>

#include "platform/zkimdb/detail/RowReaders.h"

namespace ZKIMEXPIMP::Interface::detail {

class TemplateCollection final : public IZKIMTemplateCollection
{
public:
    TemplateCollection(sqlite3* db, ItemPool& pool) : db_(db), pool_(pool) {}
    bool Load(const std::list<std::uint32_t>& codes) override;
    // Empties only the lookup map. The items remain in the pool, so their memory is not returned
    // until the project object is released.
    void Release() override { templates_.clear(); }
    const std::map<std::wstring, IZKIMTemplate*>& GetTemplateMap() const override { return templates_; }

private:
    sqlite3* db_;
    // A reference to the project's pool, which must outlive this collection.
    ItemPool& pool_;
    std::map<std::wstring, IZKIMTemplate*> templates_;
};

class ComponentCollection final : public IZKIMComponentCollection
{
public:
    ComponentCollection(sqlite3* db, ItemPool& pool) : db_(db), pool_(pool) {}
    bool Load(const std::list<std::uint32_t>& codes) override;
    void Release() override { components_.clear(); }
    const std::map<std::wstring, IZKIMComponent*>& GetComponentMap() const override { return components_; }

private:
    sqlite3* db_;
    ItemPool& pool_;
    std::map<std::wstring, IZKIMComponent*> components_;
};

class InstallCollection final : public IZKIMInstallCollection
{
public:
    explicit InstallCollection(sqlite3* db) : db_(db) {}
    bool Load() override;
    // Unlike the pooled templates and components, these items are destroyed here, so references
    // taken from GetItems end with this call or the next Load.
    void Release() override { items_.clear(); }
    const std::vector<SZKIMInstallItem>& GetItems() const override { return items_; }

private:
    sqlite3* db_;
    std::vector<SZKIMInstallItem> items_;
};

class InstallObject final : public IZKIMInstallObject
{
public:
    explicit InstallObject(sqlite3* db) : db_(db) {}
    IZKIMInstallCollection* GetInstallCollection(bool create) override;

private:
    sqlite3* db_;
    // Made by the first GetInstallCollection(true) and destroyed with this object.
    std::unique_ptr<InstallCollection> collection_;
};

class FloorKeyObject final : public IZKIMFloorKeyObject
{
public:
    explicit FloorKeyObject(sqlite3* db) : db_(db) {}
    void FillFloorKeys(std::map<std::wstring, std::wstring>& floorKeys) const override;

private:
    sqlite3* db_;
};

// The project of a bound database; owned by the manager, which ends it after
// Release or when it closes the database.
class RWProjectObject final : public IZKIMRWProjectObject
{
public:
    explicit RWProjectObject(sqlite3* db) : db_(db) {}
    void Release() override;
    IZKIMFloorKeyObject* GetFloorKeyObject() override;
    IZKIMComponentCollection* GetComponentCollection(bool create) override;
    IZKIMTemplateCollection* GetTemplateCollection(bool create) override;
    IZKIMInstallObject* GetInstallObject(bool create) override;

    // Lets the manager answer null for a project object that still exists but has been released.
    bool Released() const { return released_; }

private:
    sqlite3* db_;
    // Set by Release and not reset; a new project object comes only from a new bind.
    bool released_ = false;
    // Declared before the collections because members are destroyed in reverse order, so the pool
    // outlives those that refer to it.
    ItemPool pool_;
    std::unique_ptr<FloorKeyObject> floorKeys_;
    std::unique_ptr<ComponentCollection> components_;
    std::unique_ptr<TemplateCollection> templates_;
    std::unique_ptr<InstallObject> install_;
};

}  // namespace ZKIMEXPIMP::Interface::detail

#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/zkimdb/detail/ProjectItems.h"

struct sqlite3;

namespace ZKIMEXPIMP::Interface::detail {

// Everything read for a project; the objects live as long as the pool.
struct ItemPool
{
    std::vector<std::unique_ptr<Template>> templates;
    std::vector<std::unique_ptr<Component>> components;
};

// Each reader adds what it reads to `out` and is false, with
// the reason, when the database cannot be read.

// Top-level templates of the codes with their sub-templates and properties.
bool readTemplates(sqlite3* db, const std::list<std::uint32_t>& codes, ItemPool& pool,
                   std::map<std::wstring, IZKIMTemplate*>& out, std::string& reason);
// Components of the codes with their parts and properties.
bool readComponents(sqlite3* db, const std::list<std::uint32_t>& codes, ItemPool& pool,
                    std::map<std::wstring, IZKIMComponent*>& out, std::string& reason);
bool readInstallItems(sqlite3* db, std::vector<SZKIMInstallItem>& out, std::string& reason);
bool readFloorKeys(sqlite3* db, std::map<std::wstring, std::wstring>& out, std::string& reason);

}  // namespace ZKIMEXPIMP::Interface::detail

#pragma once

#include <cstdint>
#include <string>

#include "platform/zkimdb/ZKIMDBObjects.h"

struct sqlite3;

namespace ZKIMEXPIMP::Interface {

// Whose property or custom attribute a row is.
enum class EZKIMOwner : std::int32_t
{
    eTemplate = 0,  // templates and sub-templates
    eComponent = 1,  // components and parts
};

struct SZKIMComponentRow
{
    std::wstring guidText;
    std::wstring floorKey;
    std::wstring attrName;
    std::wstring templateName;
    ZKIM::Product::EZKIMComponentType type{};
    std::uint32_t code = 0;
};

// Writes an attribute database that CZKIMDBManager binds: packages made by
// tools and tests. Rows go into one transaction, committed by Close. Adders
// give the new row's id (0 on failure) or false, with GetLastErrorText.
class CZKIMDBWriter
{
public:
    CZKIMDBWriter() = default;
    // Commits what was added, as Close.
    ~CZKIMDBWriter();
    CZKIMDBWriter(const CZKIMDBWriter&) = delete;
    CZKIMDBWriter& operator=(const CZKIMDBWriter&) = delete;

    // A new, empty database at `path`, replacing a file there.
    bool Create(const std::wstring& path);

    bool AddFloor(const std::wstring& name, const std::wstring& key);
    // Template names are unique, as are sub-template names within a template.
    std::int64_t AddTemplate(const std::wstring& name, std::uint32_t code, ZKIM::Product::EZKIMComponentType type);
    std::int64_t AddSubTemplate(std::int64_t templateId, const std::wstring& name,
                                ZKIM::Product::EZKIMComponentType type);
    // GUID texts are unique among components, part keys within a component.
    std::int64_t AddComponent(const SZKIMComponentRow& row);
    std::int64_t AddPart(std::int64_t componentId, const std::wstring& partKey, const std::wstring& attrName,
                         ZKIM::Product::EZKIMComponentType type);
    bool AddProductProperty(EZKIMOwner owner, std::int64_t ownerId, std::uint32_t productType, std::uint32_t propId,
                            const SZKIMPropValue& value);
    bool AddOtherProperty(EZKIMOwner owner, std::int64_t ownerId, std::uint32_t propId, const SZKIMPropValue& value);
    bool AddCustomAttribute(EZKIMOwner owner, std::int64_t ownerId, const ZKIMCustomAttribute& fields);
    bool AddInstallItem(const SZKIMInstallItem& item);

    // Commits and closes; false with the reason.
    bool Close();

private:
    // Runs an insert with its values bound in order; the new row's id or 0.
    template <typename... Values>
    std::int64_t insert(const char* sql, const Values&... values);

    sqlite3* db_ = nullptr;
    std::int64_t customSequence_ = 0;
};

}  // namespace ZKIMEXPIMP::Interface

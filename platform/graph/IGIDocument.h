#pragma once

#include <string>

namespace ZKSmartGraph {

// Export steps of a graph document.
class IGIExport
{
public:
    // Prepares the loaded graph for export; the text and flags select what is prepared.
    virtual bool PrepareExport(const std::wstring& text, int flags) = 0;

protected:
    virtual ~IGIExport() = default;
};

// A graph document created and released by the director.
class IGIDocument
{
public:
    virtual bool LoadHsf(const std::wstring& path, int flags) = 0;
    virtual IGIExport* GetExport() = 0;
    // Writes the prepared graph as a native model file named `modelName`,
    // placing components by the displacement settings file.
    virtual bool ExportToZkg(const std::wstring& path, const std::wstring& modelName,
                             const std::wstring& settingsPath, int version) = 0;

protected:
    virtual ~IGIDocument() = default;
};

}  // namespace ZKSmartGraph

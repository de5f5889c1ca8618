#pragma once

#include <string>

// Turns an elevation raster (a GeoTIFF) into a quantized-mesh terrain: tiles
// and "layer.json" in an output folder, which is created when missing. Start,
// success and failure go to the job's task service and to "Task.log" in the
// folder.
class CZKCSTerrainJob
{
public:
    // The task service the job reports to; ANSI code page.
    void Init(const std::string& taskUrl, const std::string& taskId);
    // Paths in the ANSI code page; a trailing separator of the folder is dropped.
    // False for an empty path, an output folder that cannot be made or written
    // (found before any report to the task service), a start the task service
    // refused, or a raster that cannot be tiled; GetLastError says which.
    bool RunTerrainJob(const std::string& input, const std::string& outputDir);

    const std::wstring& GetLastError() const { return m_lastError; }

private:
    bool fail(std::wstring reason);

    std::wstring m_taskUrl;
    std::wstring m_taskId;
    std::wstring m_lastError;
};

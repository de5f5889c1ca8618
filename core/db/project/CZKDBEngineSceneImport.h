#pragma once

// Turns an engine scene folder into project content: the console converter
// runs as a child process on the folder and leaves an import cache (a project
// store and resource files), which is merged into the project. Components of
// an earlier import of the same scene are matched by "Param_CvtId".
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "core/tool/util/CZKTLJson.h"
#include "platform/format/SZKFTGuid.h"

namespace ZKSmartDB {

class CZKDBAss;
class CZKDBComp;
class CZKDBProj;

class CZKDBEngineSceneImport
{
public:
    // The converter beside the engine's data folder; no data decides what runs.
    static constexpr const char* kConverterName = "ZKSmartConsole";
    static constexpr std::chrono::hours kDefaultTimeout{2};

    explicit CZKDBEngineSceneImport(CZKDBProj* proj);
    ~CZKDBEngineSceneImport();
    CZKDBEngineSceneImport(const CZKDBEngineSceneImport&) = delete;
    CZKDBEngineSceneImport& operator=(const CZKDBEngineSceneImport&) = delete;

    // A converter that runs longer is stopped and the import fails.
    void SetTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    // The program the import runs; the converter beside the engine's data folder unless set.
    void SetConverter(const std::string& program) { m_converter = program; }
    // False, with the reason in the last-error text, when the engine is
    // missing, the converter cannot start, fails, times out or leaves no
    // component table; the project is shown again in every case after it was hidden.
    bool Import(const std::wstring& folder, int maxImageWidth, int maxImageHeight);

    bool ReadCacheTable(const std::string& table, std::vector<ZKSmartTool::CZKTLJson>& docs) const;
    bool ReadCacheRes(std::map<std::wstring, std::wstring>& resources) const;
    bool IsTableExist(const std::string& storePath, const std::string& table) const;
    // The converter's arguments, each one word.
    std::vector<std::string> ConverterArguments(int maxImageWidth, int maxImageHeight) const;

private:
    bool LoadCacheRows();
    std::vector<CZKDBComp*> CollectConvertedComps();
    bool MergeComps();
    void MergeRes();
    void CopySupportFiles() const;
    std::string converter() const;
    bool runConverter(int maxImageWidth, int maxImageHeight);
    void restore();
    void fail(const std::wstring& reason) const;
    std::wstring cacheDir() const;
    std::string cacheStore() const;

    CZKDBProj* m_proj;
    std::wstring m_dataDir;
    std::map<ZKSmartFormat::SZKFTGuid, CZKDBComp*> m_cacheComps;
    std::map<ZKSmartFormat::SZKFTGuid, CZKDBAss*> m_cacheAsses;
    std::chrono::milliseconds m_timeout = kDefaultTimeout;
    std::string m_converter;
};

}  // namespace ZKSmartDB

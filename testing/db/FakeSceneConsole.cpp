// Stands in for the console converter's engine-scene import: it records the
// arguments it was given beside the scene's data folder, then does what the
// folder's "fake_console.json" says: wait, write an import cache (a project
// store with component, assembly and resource rows, and the resource files)
// and end with an exit code.
//   {"sleepSeconds": n, "exitCode": n, "cache": bool,
//    "comps": [documents], "asses": [documents], "res": [{"path", "text"}]}
#include <chrono>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "core/db/store/datastore/CZKDBDataStore.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLJson.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "testing/db/TestStoreOwner.h"

namespace {

using Json = ZKSmartTool::CZKTLJson;

std::string valueOf(int argc, char** argv, const std::string& flag)
{
    const std::string prefix = "-" + flag + "=";
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.rfind(prefix, 0) == 0)
            return word.substr(prefix.size());
    }
    return std::string();
}

std::vector<Json> docsOf(const Json& list)
{
    std::vector<Json> docs;
    for (unsigned long long i = 0; i < list.GetArySize(); ++i)
        docs.push_back(list[i]);
    return docs;
}

bool writeCache(const std::wstring& dataDir, const std::wstring& projId, const Json& plan)
{
    const std::wstring root = dataDir + L"/unigine_import_cache";
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(projId);
    ZKSmartDB::CZKDBNetAccess net;
    ZKSmartDB::testing::TestStoreOwner owner(&net, root, guid);
    ZKSmartDB::CZKDBDataStore store;
    store.Init(&owner);
    // The converter's project has the GUID of the project it imports for.
    ZKSmartDB::SZKDBChangeSet change;
    Json project;
    project[L"id"] = projId;
    project[L"type"] = L"CIM";
    change.projRows[ZKSmartDB::ROW_CREATED].push_back(project);
    change.compRows[ZKSmartDB::ROW_CREATED] = docsOf(plan[L"comps"]);
    change.assRows[ZKSmartDB::ROW_CREATED] = docsOf(plan[L"asses"]);
    const Json res = plan[L"res"];
    for (unsigned long long i = 0; i < res.GetArySize(); ++i) {
        const std::wstring path = res[i][L"path"].AsStr();
        const std::wstring file = root + path;
        CZKTLFileTool::CreateAbsentDir(file);
        std::ofstream(CZKTLStrTool::CvtWStrToUtf8(file), std::ios::binary)
            << CZKTLStrTool::CvtWStrToUtf8(res[i][L"text"].AsStr());
        change.resRows[1].emplace_back(path, CZKTLStrTool::CalcFileMd5(file));
    }
    if (store.WriteChange(change))
        return true;
    std::cerr << CZKTLStrTool::CvtWStrToUtf8(owner.lastError) << '\n';
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::wstring dataDir = CZKTLStrTool::CvtUtf8ToWStr(valueOf(argc, argv, "unigine_data_path"));
    if (dataDir.empty())
        return 2;
    {
        std::ofstream record(CZKTLStrTool::CvtWStrToUtf8(dataDir) + "/fake_console_args.txt");
        for (int i = 1; i < argc; ++i)
            record << argv[i] << '\n';
    }
    Json plan;
    Json::FileParse(dataDir + L"/fake_console.json", plan);
    std::this_thread::sleep_for(std::chrono::seconds(plan[L"sleepSeconds"].AsInt()));
    if (plan[L"cache"].AsBool() &&
        !writeCache(dataDir, CZKTLStrTool::CvtUtf8ToWStr(valueOf(argc, argv, "unigine_proj_id")), plan))
        return 3;
    return plan[L"exitCode"].AsInt();
}

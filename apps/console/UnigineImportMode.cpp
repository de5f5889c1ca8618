/*
 * Starts an engine on the scene's data folder, creates a project named after the scene and fills
 * it through CZKCSUnigineImport. The work runs inside a frame that starts and frees the engine and
 * the database, so the steps in between can simply return. The project is created first, then the
 * scene's nodes are loaded, and then the import runs.
 */
#include "apps/console/UnigineImportMode.h"

#include <memory>
#include <vector>

#include "apps/console/CZKCSUnigineImport.h"
#include "apps/console/ConsoleOutput.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/host/director/IZKUNDirector.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLJson.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace {

// The folder that holds the data folder names the scene: "city" of ".../city/data/".
std::wstring SceneName(const std::wstring& dataPath)
{
    std::vector<std::wstring> parts;
    CZKTLStrTool::SplitStrToStrAry(dataPath, parts, L"/");
    // Fewer than two parts leave no folder above the data folder, and the empty name makes
    // ImportScene report a failure.
    return parts.size() >= 2 ? parts[parts.size() - 2] : std::wstring();
}

void ImportScene(ZKSmartUnigine::IZKUNContext* context, const SUnigineImportArgs& args)
{
    ZKIM::GeometryPrimitiveResource::CZKIMPosition centre;
    ZKSmartTool::CZKTLJson centreJson;
    ZKSmartTool::CZKTLJson::Parse(CZKTLStrTool::CvtUtf8ToWStr(args.centre), centreJson);
    CZKTLGeoTool::CvtJsonToPt(centreJson, centre);

    ZKSmartDB::IZKDBDirector* director = ZKSmartDB::GetIDBDirector();
    if (!director->InitProjMgr(L""))
        return;
    ZKSmartDB::IZKDBProjMgr* mgr = director->GetProjMgr();
    const std::wstring dataPath = context->GetEngineMgr()->GetDataPath();
    // The manager holds the engine context from here on, which is why RunUnigineImport frees the
    // database before the context.
    mgr->SetContext(context);
    const std::wstring sceneName = SceneName(dataPath);
    // A data path that names no scene has nothing to import.
    if (sceneName.empty()) {
        PrintLine("unigine import cvt fail");
        return;
    }
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(CZKTLStrTool::CvtUtf8ToWStr(args.projId));
    ZKSmartDB::IZKDBProj* project =
        mgr->CreateProj(guid, sceneName, L"CIM", centre, dataPath + L"unigine_import_cache");
    if (!project) {
        PrintLine("unigine import cvt fail");
        return;
    }
    context->LoadObjMgrNode(sceneName);
    CZKCSUnigineImport import(project);
    import.SetImageLimit(args.imageWidth, args.imageHeight);
    if (!import.RunUnigineImport())
        PrintLine("unigine import cvt fail");
}

}  // namespace

void RunUnigineImport(const SUnigineImportArgs& args)
{
    // The strings own the text that argv points into, so the vector must neither change nor go
    // away while the engine reads its arguments.
    std::vector<std::string> words = {args.program, "-data_path", args.dataPath};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    std::unique_ptr<ZKSmartUnigine::IZKUNContext> context(ZKSmartUnigine::GetIUNDirector()->CreateContext(nullptr));
    if (context && context->StartEngine(static_cast<int>(argv.size()), argv.data()))
        ImportScene(context.get(), args);
    // This order runs on each path, even when the engine did not start: first the database, which
    // may refer to the context, then the context, and last the director that created it.
    ZKSmartDB::FreeIDBDirector();
    context.reset();
    ZKSmartUnigine::FreeIUNDirector();
}

/*
 * Copies a ready model into the project's resources and registers an object that points at the
 * copy. Both imports take the same course: check the source, work out its box, create the object
 * whose GUID names the target folder, copy, set path and border, and hand the object to the
 * project manager. Until the copy has succeeded a unique_ptr holds the object, so an early return
 * through failed() frees it and nothing is registered.
 */
#include "core/db/import/ModelFileImports.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "core/db/base/IZKDBResMgr.h"
#include "core/db/import/CZKDBZkgImportWalker.h"
#include "core/db/import/GltfExternalFiles.h"
#include "core/db/model/CZKDBModCluster.h"
#include "core/db/model/CZKDBModMesh.h"
#include "core/db/model/CZKDBModSkeletalMesh.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/tool/formats/builder/CZKTLGltfSence.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLJson.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;

namespace {

// Returning nullptr_t lets a caller store the reason and return a null pointer in one statement.
std::nullptr_t failed(CZKDBProj& proj, const std::wstring& reason)
{
    proj.GetOwner()->SetLastError(reason);
    return nullptr;
}

std::wstring folderOf(const std::wstring& file)
{
    std::wstring dir = CZKTLStrTool::WithForwardSlashes(CZKTLFileTool::GetFileDir(file));
    CZKTLStrTool::RemoveEndExDir(dir);
    return dir;
}

bool readFile(const std::wstring& file, std::string& bytes)
{
    std::ifstream in(CZKTLStrTool::CvtWStrToUtf8(file), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A stream that could not be opened carries the fail bit, so neither test holds. An empty file
    // passes here and is left to ListGltfExternalUris.
    return in.good() || in.eof();
}

// Gives the object together with `word`, the resource folder for its kind. The type is matched
// with its case, and an unknown one gives null and leaves `word` as it was.
std::unique_ptr<CZKDBMod> makeKind(const std::wstring& type, std::wstring& word)
{
    if (type == L"MESH") {
        word = L"modgltf";
        return std::make_unique<CZKDBModMesh>();
    }
    if (type == L"SKELETALMESH") {
        word = L"skeletalgltf";
        return std::make_unique<CZKDBModSkeletalMesh>();
    }
    if (type == L"CLUSTER") {
        word = L"clustergltf";
        return std::make_unique<CZKDBModCluster>();
    }
    return nullptr;
}

ZKSmartPyramid::SZKTLBorderInfo boxBorder(const CZKIMBoundingBox& box)
{
    ZKSmartPyramid::SZKTLBorderInfo border;
    CZKTLGeoTool::GetBoxBorderInfo(box, CZKIMTransf(), border);
    return border;
}

}  // namespace

CZKDBMod* ImportGltfModel(CZKDBProj& proj, const std::wstring& file, const std::wstring& modType)
{
    const std::wstring dir = folderOf(file);
    std::vector<std::wstring> external;
    std::string bytes;
    if (!readFile(file, bytes) || !ListGltfExternalUris(bytes, external))
        return failed(proj, L"the glTF file \"" + file + L"\" cannot be read");
    // The whole list is checked before the first copy, so a bad reference stops the import with
    // the resources untouched. The folder test comes first because each URI is appended to the
    // source folder here and to the target folder below.
    for (const std::wstring& uri : external) {
        if (!IsUriInFolder(uri))
            return failed(proj, L"the glTF file refers to \"" + uri + L"\" outside its folder");
        if (!CZKTLFileTool::IsFileExist(dir + L"/" + uri))
            return failed(proj, L"the file \"" + uri + L"\" of the glTF model is missing");
    }
    ZKSmartTool::CZKTLGltfSence scene;
    if (!scene.LoadInit(file, dir))
        return failed(proj, L"the glTF file \"" + file + L"\" cannot be read");
    std::wstring word;
    std::unique_ptr<CZKDBMod> mod = makeKind(modType, word);
    if (!mod)
        return failed(proj, L"\"" + modType + L"\" is no glTF scene-object type");
    const CZKIMBoundingBox box = scene.GetBoundingBox();
    // A mesh in project folder "P" goes to "/P/modgltf/" followed by its GUID, so two imports of
    // the same file do not share a folder.
    const std::wstring resDir = L"/" + proj.GetFolderName() + L"/" + word + L"/" + mod->GetGuid().GetText();
    IZKDBResMgr* resources = proj.GetResMgr();
    const std::wstring name = CZKTLFileTool::GetRealFileName(file);
    if (!resources->AddResFile(file, resDir + L"/" + name))
        return failed(proj, L"the glTF file could not be copied into the project");
    // Each external file keeps its relative path: "tex/a.png" lands in "tex" below the target
    // folder, where the copied glTF file still refers to it.
    for (const std::wstring& uri : external) {
        if (!resources->AddResFile(dir + L"/" + uri, resDir + L"/" + uri))
            return failed(proj, L"the file \"" + uri + L"\" could not be copied into the project");
    }
    mod->SetPath(resDir + L"/" + name);
    const ZKSmartPyramid::SZKTLBorderInfo border = boxBorder(box);
    mod->SetBorderInfo(border);
    mod->SetGeometricError(GeometricErrorByBorder(border, 10000.0));
    // The unique_ptr gives the object up just before the manager receives it; the caller gets the
    // same pointer and must not delete it as its own.
    CZKDBMod* made = mod.release();
    proj.GetOwner()->AddMod(&proj, made);
    return made;
}

CZKDBMod* ImportLodClusterFolder(CZKDBProj& proj, const std::wstring& folder)
{
    std::wstring dir = CZKTLStrTool::WithForwardSlashes(folder);
    CZKTLStrTool::RemoveEndExDir(dir);
    ZKSmartTool::CZKTLJson json;
    // The outcome is not tested here. A missing file shows up below, when the box does not yield
    // two points.
    ZKSmartTool::CZKTLJson::FileParse(dir + L"/modlod.json", json);
    ZKSmartTool::CZKTLJson corners;
    // "modbox" is a string that itself holds JSON text, hence the second parse.
    ZKSmartTool::CZKTLJson::Parse(json[L"modbox"].AsStr(), corners);
    std::vector<CZKIMPosition> points;
    if (!CZKTLGeoTool::CvtJsonToPtAry(corners, points) || points.size() != 2)
        return failed(proj, L"\"" + dir + L"/modlod.json\" gives no box of two points");
    CZKIMBoundingBox box;
    box.AddPosition(points[0]);
    box.AddPosition(points[1]);
    auto cluster = std::make_unique<CZKDBModCluster>();
    const std::wstring resDir = L"/" + proj.GetFolderName() + L"/clustergltf/" + cluster->GetGuid().GetText();
    // The folder is copied as a whole, so the files "modlod.json" goes with keep their places
    // beside it.
    if (!proj.GetResMgr()->AddResDir(dir, resDir))
        return failed(proj, L"the cluster folder could not be copied into the project");
    cluster->SetPath(resDir + L"/modlod.json");
    cluster->SetBorderInfo(boxBorder(box));
    CZKDBMod* made = cluster.release();
    proj.GetOwner()->AddMod(&proj, made);
    return made;
}

}  // namespace ZKSmartDB

/*
 * Manages the folder of an export from checking its texts to moving the finished files. Open
 * validates, normalises the three paths and creates the working folder below the data path; the
 * other steps build on the members it sets. Finish saves the node tree, removes it from the engine
 * and moves the folder to the target. Each step returns a Status whose reason names the path
 * concerned.
 */
#include "core/engine/scene/export/ExportFolder.h"

#include <algorithm>
#include <filesystem>

#include "core/engine/wrap/util/DataFolderText.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/World.h"

namespace ZKSmartUnigine {

using ZKSmartTool::Status;

namespace {

std::string Utf8(const std::wstring& text) { return CZKTLStrTool::CvtWStrToUtf8(text); }

// Purely textual apart from prepending the current directory: "." and ".." are folded, links are
// not resolved. If no absolute form is available, the given path is normalised as it stands.
std::filesystem::path AbsoluteNormal(const std::wstring& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(Utf8(path)), error);
    return (error ? std::filesystem::path(Utf8(path)) : absolute).lexically_normal();
}

// True when inner names a folder strictly below outer.
bool IsBelow(const std::wstring& inner, const std::wstring& outer) {
    std::wstring outerFolder = outer;
    std::wstring innerFolder = inner;
    // A trailing separator would add an empty last component to the path, and the comparison below
    // would stop there.
    CZKTLStrTool::RemoveEndExDir(outerFolder);
    CZKTLStrTool::RemoveEndExDir(innerFolder);
    const std::filesystem::path a = AbsoluteNormal(outerFolder);
    const std::filesystem::path b = AbsoluteNormal(innerFolder);
    // Compares whole components, not characters: "/d/models/inner" is below "/d/models", but
    // "/d/models2" is not. Equal paths reach both ends together and do not count as below.
    const auto mismatch = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return mismatch.first == a.end() && mismatch.second != b.end();
}

}  // namespace

Status ExportFolder::CheckTexts(const std::wstring& dataPath, const std::wstring& target, const std::wstring& folder) {
    if (dataPath.empty()) return Status::Failure("the engine gives no data path");
    if (target.empty()) return Status::Failure("no target folder");
    if (!IsSubFolderText(folder))
        return Status::Failure("the folder \"" + Utf8(folder) + "\" does not name a folder inside the data path");
    return Status();
}

Status ExportFolder::Open(const std::wstring& dataPath, const std::wstring& target, const std::wstring& folder) {
    // Comes first so that a refused call changes neither the members nor the disk.
    const Status usable = CheckTexts(dataPath, target, folder);
    if (!usable) return usable;
    m_dataPath = CZKTLStrTool::WithForwardSlashes(dataPath);
    // The paths are later joined by plain concatenation, so data path and folder must both end
    // with a separator.
    CZKTLStrTool::AddEndExDir(m_dataPath);
    m_target = CZKTLStrTool::WithForwardSlashes(target);
    m_folder = CZKTLStrTool::WithForwardSlashes(folder);
    CZKTLStrTool::AddEndExDir(m_folder);
    return MakeSubFolder(L"");
}

Status ExportFolder::MakeSubFolder(const std::wstring& sub) const {
    const std::wstring path = m_dataPath + m_folder + sub;
    CZKTLFileTool::CreateAbsentDir(path);
    // Judges by the result rather than by the creation, so a folder that already exists is
    // accepted.
    if (!CZKTLFileTool::IsDirExist(path)) return Status::Failure("can't make the folder \"" + Utf8(path) + "\"");
    return Status();
}

Status ExportFolder::MoveToTarget() const {
    std::wstring source = m_dataPath + m_folder;
    CZKTLStrTool::RemoveEndExDir(source);
    std::wstring target = m_target;
    CZKTLStrTool::RemoveEndExDir(target);
    std::wstring folder = m_folder;
    CZKTLStrTool::RemoveEndExDir(folder);
    // A target "/out/" and a folder "Models/House/" give "/out/Models/House".
    const std::wstring destination = target + L"/" + folder;
    // Checked before the destination is created, which would otherwise put new folders into the
    // very folder to be moved.
    if (IsBelow(destination, source))
        return Status::Failure("can't move \"" + Utf8(source) + "\" into itself (\"" + Utf8(destination) + "\")");
    CZKTLFileTool::CreateAbsentDir(destination);
    if (!CZKTLFileTool::MoveDir(source, destination))
        return Status::Failure("can't move \"" + Utf8(source) + "\" to \"" + Utf8(destination) + "\"");
    return Status();
}

Status ExportFolder::Finish(const Unigine::Ptr<Unigine::Node>& root, const std::wstring& nodeFile,
                            const std::string& earlierFailure) const {
    // The && skips saving after an earlier failure, leaving saved at 0.
    const int saved = earlierFailure.empty() && Unigine::World::get()->saveNode(Utf8(nodeFile).c_str(), root, 0);
    // Has to follow saveNode, which still needs the tree, and precede the returns, so that no
    // outcome leaves the tree in the world.
    DeleteEditorNodeTree(root);
    // The earlier failure is reported first, as it is the cause of the missing node file. The move
    // is reached only with a saved node file.
    if (!earlierFailure.empty()) return Status::Failure(earlierFailure);
    if (!saved) return Status::Failure("can't save the node file \"" + Utf8(nodeFile) + "\"");
    return MoveToTarget();
}

Unigine::Ptr<Unigine::Node> CreateExportRoot() {
    const Unigine::Ptr<Unigine::Node> root = Unigine::NodeDummy::create();
    HandOverNode(root);
    root->setName(CZKTLStrTool::GetUniName().c_str());
    return root;
}

}  // namespace ZKSmartUnigine

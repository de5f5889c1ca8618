#pragma once

// The folder an export writes into. The engine saves nodes, meshes and
// materials by data-relative paths, so everything is written below the data
// path first and then moved as a whole: "<data path><folder>/" becomes
// "<target>/<folder>/", and the paths the files record for each other (all
// beginning with the folder) hold again below a data path at the target.
// Paths keep their case; "\" becomes "/".
#include <string>

#include "core/tool/util/Status.h"
#include "platform/engine/Node.h"

namespace ZKSmartUnigine {

class ExportFolder {
public:
    // Refused: an empty data path (no engine), an empty target, a folder that
    // is empty, absolute, holds ".." or names no sub-folder.
    static ZKSmartTool::Status CheckTexts(const std::wstring& dataPath, const std::wstring& target,
                                          const std::wstring& folder);
    // Checks the texts before anything is written, then makes the folder below the data path.
    ZKSmartTool::Status Open(const std::wstring& dataPath, const std::wstring& target, const std::wstring& folder);
    // The folder relative to the data path, with a final "/".
    const std::wstring& GetFolder() const { return m_folder; }
    // Makes "<data path><folder><sub>" (sub ends with "/").
    ZKSmartTool::Status MakeSubFolder(const std::wstring& sub) const;
    // Ends the export of the tree under root: saves it to the data-relative
    // node file unless an earlier step failed (earlierFailure not empty),
    // deletes the tree in every case, then moves the folder below the data path
    // into the target (refused when the destination lies inside the folder).
    ZKSmartTool::Status Finish(const Unigine::Ptr<Unigine::Node>& root, const std::wstring& nodeFile,
                               const std::string& earlierFailure) const;

private:
    ZKSmartTool::Status MoveToTarget() const;

    std::wstring m_dataPath;
    std::wstring m_target;
    std::wstring m_folder;
};

// The root of an export tree: a dummy node handed to the world, named
// "torve_" and the next process-wide counter value.
Unigine::Ptr<Unigine::Node> CreateExportRoot();

}  // namespace ZKSmartUnigine

#pragma once

// Where an import writes below the resource root, with the case of every
// folder kept (the comparing form of paths lower-cases them).
#include <string>

namespace ZKSmartDB {

class CZKDBProj;

// Resource root + "/" + project folder + `subFolder` ("/modgltf/"), with "/"
// separators and a final "/", created with its parents.
std::wstring MakeImportFolder(CZKDBProj& proj, const std::wstring& subFolder);
// `path` relative to `root`, beginning with "/"; "" when it lies outside it.
std::wstring RelativeToRoot(const std::wstring& root, const std::wstring& path);

}  // namespace ZKSmartDB

#pragma once

// The files an import wrote, recorded as resource changes of the project.
#include <set>
#include <string>

namespace ZKSmartDB {

class IZKDBResMgr;

// Turns the absolute paths into paths relative to the resource root (files
// outside it are dropped) and records each file's MD5 for upload.
void RecordSavedFiles(IZKDBResMgr& resources, std::set<std::wstring>& files);

}  // namespace ZKSmartDB

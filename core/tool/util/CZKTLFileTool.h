#pragma once

#include <string>
#include <vector>

#include "core/tool/util/IZKTLFoundFileCall.h"

// File-system toolbox: existence, deletion, copy, move and rename of files and
// trees, missing directories, path splitting, the program's directory and a
// depth-first directory walk. Paths accept "\" and "/" separators.
class CZKTLFileTool
{
public:
    CZKTLFileTool() = delete;
    CZKTLFileTool& operator=(const CZKTLFileTool&) { return *this; }
    CZKTLFileTool& operator=(CZKTLFileTool&&) noexcept { return *this; }

    static void Delete(const std::wstring& path);
    static void DeleteIfExsit(const std::wstring& path);
    // Deletes a directory tree; false for an empty path, a root or a failure.
    static bool DeleteDir(const std::wstring& path);
    static void DeleteDirIfExsit(const std::wstring& path);
    static bool IsDirExist(const std::wstring& path);
    static bool IsFileExist(const std::wstring& path);
    // Copies a file, overwriting the destination.
    static bool Copy(const std::wstring& source, const std::wstring& destination);
    // Move or copy a file or a directory tree, overwriting what is in the way;
    // false for an empty path or a root.
    static bool MoveDir(const std::wstring& source, const std::wstring& destination);
    static bool MoveFileW(const std::wstring& source, const std::wstring& destination);
    static bool CopyDir(const std::wstring& source, const std::wstring& destination);
    static bool RenameFile(const std::wstring& oldPath, const std::wstring& newPath);
    // Creates every missing directory that ends before a separator of the path.
    static void CreateAbsentDir(const std::wstring& path);

    // Path parts: 'b.txt', 'c:\a\', 'b', '.txt' and 'c:' of 'c:\a\b.txt'.
    static std::wstring GetRealFileName(const std::wstring& path);
    static std::wstring GetFileDir(const std::wstring& path);
    static std::wstring GetPureName(const std::wstring& path);
    static std::wstring GetExtName(const std::wstring& path);
    static std::wstring GetDrvName(const std::wstring& path);
    static bool StartWithDrive(const std::wstring& path);

    // Directory of the running program with a final "/".
    static std::wstring GetModPath();

    // Depth-first walk of `dir` (ending with a separator) over the entries matching
    // the wildcard `filter`, which applies to directory names too.
    static void WalkDfsDir(const std::wstring& dir, const std::wstring& filter, ZKSmartTool::IZKTLFoundFileCall* call);
    // Appends the full paths of the files found ("/" separators, case as on disk).
    static void GetFileAryByDir(const std::wstring& dir, const std::wstring& filter, std::vector<std::wstring>& files,
                                bool recursive);
    // Appends the names of the sub-directories of `dir`.
    static void GetFolderAryByDir(const std::wstring& dir, std::vector<std::wstring>& folders);

private:
    static bool MoveFileImp(const std::wstring& source, const std::wstring& destination, bool move);
};

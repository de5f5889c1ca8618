/*
 * Tests, copies, moves, deletes and walks files and directories named by wide-string paths, and
 * splits such paths into their parts. Calls that touch the disk convert the path first and report
 * failure as false, as an empty result or not at all. The splitting functions work on the text
 * alone, accept both separators and share nameStart, so their parts fit together. Moves and
 * directory copies go through MoveFileImp, and the recursive walk lists each directory in full
 * before it reports entries to its callback object.
 */
#include "core/tool/util/CZKTLFileTool.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <filesystem>

#include "core/tool/util/CZKTLStrTool.h"
#include "core/tool/util/CZKTLWalkGetFile.h"
#include "core/tool/util/detail/NativePath.h"

namespace fs = std::filesystem;
using ZKSmartTool::detail::fromNativePath;
using ZKSmartTool::detail::treeOperand;
using ZKSmartTool::detail::toNativePath;

namespace {

// Windows wildcard match ('*' any run, '?' one character), ignoring case; "*.*" matches every name.
bool matchesWildcard(const std::wstring& name, const std::wstring& filter)
{
    // By the character rules "*.*" would need a dot and miss a name such as "Makefile".
    if (filter.empty() || filter == L"*" || filter == L"*.*")
        return true;
    std::size_t n = 0;
    std::size_t f = 0;
    std::size_t starFilter = std::wstring::npos;
    std::size_t starName = 0;
    // The last '*' matches nothing at first, and each later mismatch makes it take one more
    // character. For "abcb" and "*b" the first b uses up the filter with "cb" left over, so the
    // star grows to "abc" and the last b matches.
    while (n < name.size()) {
        if (f < filter.size() && (filter[f] == L'?' || std::towlower(wint_t(filter[f])) == std::towlower(wint_t(name[n])))) {
            ++n;
            ++f;
        } else if (f < filter.size() && filter[f] == L'*') {
            starFilter = f++;
            starName = n;
        } else if (starFilter != std::wstring::npos) {
            f = starFilter + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (f < filter.size() && filter[f] == L'*')
        ++f;
    return f == filter.size();
}

struct DirEntry
{
    std::wstring name;
    bool isDirectory;
};

// Entries of a directory matching the filter, listed before any callback runs so
// that files created by the callbacks are not met again. Symbolic links to
// directories are left out: following them could walk in a cycle.
std::vector<DirEntry> listEntries(const std::wstring& dir, const std::wstring& filter)
{
    std::vector<DirEntry> entries;
    std::error_code error;
    // A directory that cannot be opened gives an empty list, and an error while reading keeps the
    // entries found so far.
    for (fs::directory_iterator it(toNativePath(dir), error), end; !error && it != end; it.increment(error)) {
        std::error_code statusError;
        const bool isDirectory = it->is_directory(statusError);
        if (isDirectory && it->is_symlink(statusError))
            continue;
        // The filter applies to directories too, so a walk with "*.txt" enters only directories
        // whose own names match.
        const std::wstring name = fromNativePath(it->path().filename());
        if (!name.empty() && matchesWildcard(name, filter))
            entries.push_back({name, isDirectory});
    }
    return entries;
}

std::wstring withEndSeparator(const std::wstring& dir)
{
    std::wstring withSeparator = dir;
    CZKTLStrTool::AddEndExDir(withSeparator);
    return withSeparator;
}

// Copies `source` onto `destination`, merging into existing directories and overwriting files.
bool copyTree(const fs::path& source, const fs::path& destination)
{
    std::error_code error;
    if (fs::is_directory(source, error)) {
        // fs::copy makes only the last directory level, so missing parents are created first.
        // Files that exist only in the destination remain.
        fs::create_directories(destination, error);
        fs::copy(source, destination, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    } else {
        fs::copy_file(source, destination, fs::copy_options::overwrite_existing, error);
    }
    return !error;
}

// Drive letter and colon at the start, as the C library's path splitting takes it.
std::size_t driveLength(const std::wstring& path)
{
    return path.size() >= 2 && path[1] == L':' && std::iswalpha(wint_t(path[0])) ? 2 : 0;
}

// Start of the last component (after the last separator).
std::size_t nameStart(const std::wstring& path)
{
    // In "C:\dir\file.txt" the name starts at 7; "C:file.txt" has no separator, so its name starts
    // after the drive, at 2. A path ending in a separator has an empty name.
    const auto last = path.find_last_of(L"\\/");
    return last == std::wstring::npos ? driveLength(path) : last + 1;
}

// Start of the extension within the path, or npos.
std::size_t extensionStart(const std::wstring& path)
{
    const std::size_t start = nameStart(path);
    const auto dot = path.rfind(L'.');
    // A dot before the name belongs to a directory: "dir.d/file" has no extension. In ".profile"
    // the dot starts the name, so the whole name counts as the extension.
    return dot != std::wstring::npos && dot >= start ? dot : std::wstring::npos;
}

}  // namespace

void CZKTLFileTool::Delete(const std::wstring& path)
{
    ::unlink(toNativePath(path).c_str());
}

void CZKTLFileTool::DeleteIfExsit(const std::wstring& path)
{
    if (IsFileExist(path))
        Delete(path);
}

bool CZKTLFileTool::DeleteDir(const std::wstring& path)
{
    const fs::path native = treeOperand(path);
    std::error_code error;
    // symlink_status looks at a link itself, so a link whose target is gone can still be removed.
    if (native.empty() || !fs::exists(fs::symlink_status(native, error)))
        return false;
    fs::remove_all(native, error);
    return !error;
}

void CZKTLFileTool::DeleteDirIfExsit(const std::wstring& path)
{
    if (IsDirExist(path))
        DeleteDir(path);
}

bool CZKTLFileTool::IsDirExist(const std::wstring& path)
{
    std::error_code error;
    return !path.empty() && fs::is_directory(toNativePath(path), error);
}

bool CZKTLFileTool::IsFileExist(const std::wstring& path)
{
    std::error_code error;
    const auto status = fs::status(toNativePath(path), error);
    return !path.empty() && fs::exists(status) && !fs::is_directory(status);
}

bool CZKTLFileTool::Copy(const std::wstring& source, const std::wstring& destination)
{
    std::error_code error;
    return fs::copy_file(toNativePath(source), toNativePath(destination), fs::copy_options::overwrite_existing, error);
}

bool CZKTLFileTool::MoveDir(const std::wstring& source, const std::wstring& destination)
{
    return MoveFileImp(source, destination, true);
}

bool CZKTLFileTool::MoveFileW(const std::wstring& source, const std::wstring& destination)
{
    return MoveFileImp(source, destination, true);
}

bool CZKTLFileTool::CopyDir(const std::wstring& source, const std::wstring& destination)
{
    return MoveFileImp(source, destination, false);
}

// The destination is the final path, not a folder to put the source in: moving x/a to y/b gives
// y/b, not y/b/a. Its missing parents are created, which Copy and RenameFile do not do.
bool CZKTLFileTool::MoveFileImp(const std::wstring& source, const std::wstring& destination, bool move)
{
    const fs::path from = treeOperand(source);
    const fs::path to = treeOperand(destination);
    std::error_code error;
    if (from.empty() || to.empty() || !fs::exists(from, error))
        return false;
    if (to.has_parent_path())
        fs::create_directories(to.parent_path(), error);
    if (!move)
        return copyTree(from, to);
    fs::rename(from, to, error);
    if (!error)
        return true;
    // Across file systems, or onto an existing non-empty directory: copy, then remove.
    if (!copyTree(from, to))
        return false;
    // Reached only after the copy succeeded, so a failed copy leaves the source in place.
    fs::remove_all(from, error);
    return !error;
}

bool CZKTLFileTool::RenameFile(const std::wstring& oldPath, const std::wstring& newPath)
{
    return std::rename(toNativePath(oldPath).c_str(), toNativePath(newPath).c_str()) == 0;
}

void CZKTLFileTool::CreateAbsentDir(const std::wstring& path)
{
    // Cuts at backslashes first; only where none follows, at forward slashes.
    auto nextCut = [&path](std::size_t from) {
        const auto backslash = path.find(L'\\', from);
        return backslash != std::wstring::npos ? backslash : path.find(L'/', from);
    };
    // Parents come before children: "/tmp/x/f" skips the empty first prefix, then makes /tmp and
    // /tmp/x where absent. The part after the last separator is not created, so a directory path
    // needs a separator at its end. Failures are not reported.
    for (auto cut = nextCut(0); cut != std::wstring::npos; cut = nextCut(cut + 1)) {
        const std::wstring prefix = path.substr(0, cut);
        if (prefix.empty() || IsDirExist(prefix))
            continue;
        std::error_code error;
        fs::create_directory(toNativePath(prefix), error);
    }
}

std::wstring CZKTLFileTool::GetRealFileName(const std::wstring& path)
{
    return path.substr(nameStart(path));
}

std::wstring CZKTLFileTool::GetFileDir(const std::wstring& path)
{
    // Keeps the last separator, so this text followed by GetRealFileName's gives the path back.
    return path.substr(0, nameStart(path));
}

std::wstring CZKTLFileTool::GetPureName(const std::wstring& path)
{
    const std::size_t start = nameStart(path);
    const std::size_t ext = extensionStart(path);
    return path.substr(start, ext == std::wstring::npos ? std::wstring::npos : ext - start);
}

std::wstring CZKTLFileTool::GetExtName(const std::wstring& path)
{
    const std::size_t ext = extensionStart(path);
    return ext == std::wstring::npos ? std::wstring() : path.substr(ext);
}

std::wstring CZKTLFileTool::GetDrvName(const std::wstring& path)
{
    return path.substr(0, driveLength(path));
}

bool CZKTLFileTool::StartWithDrive(const std::wstring& path)
{
    return driveLength(path) > 0;
}

std::wstring CZKTLFileTool::GetModPath()
{
    std::error_code error;
    // On Linux this link names the running executable, so the result does not depend on the
    // working directory.
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return withEndSeparator(fromNativePath(executable.parent_path()));
}

void CZKTLFileTool::WalkDfsDir(const std::wstring& dir, const std::wstring& filter, ZKSmartTool::IZKTLFoundFileCall* call)
{
    if (call == nullptr || dir.empty())
        return;
    const std::wstring base = withEndSeparator(dir);
    for (const DirEntry& entry : listEntries(base, filter)) {
        if (!entry.isDirectory) {
            call->FoundFile(base, entry.name);
            continue;
        }
        // A false from FoundDir skips the directory and its LeaveDir, so each LeaveDir pairs with
        // a FoundDir that returned true.
        if (!call->FoundDir(base, entry.name))
            continue;
        const std::wstring subDir = base + entry.name + L"/";
        WalkDfsDir(subDir, filter, call);
        call->LeaveDir(subDir);
    }
}

void CZKTLFileTool::GetFileAryByDir(const std::wstring& dir, const std::wstring& filter,
                                    std::vector<std::wstring>& files, bool recursive)
{
    // The recursive flag goes to the walker, not to WalkDfsDir: what its FoundDir returns decides
    // whether to descend.
    ZKSmartTool::CZKTLWalkGetFile walker(&files, recursive);
    WalkDfsDir(dir, filter, &walker);
}

void CZKTLFileTool::GetFolderAryByDir(const std::wstring& dir, std::vector<std::wstring>& folders)
{
    if (dir.empty())
        return;
    // Adds the bare names of direct subdirectories to what the vector already holds.
    for (const DirEntry& entry : listEntries(withEndSeparator(dir), L"*.*"))
        if (entry.isDirectory)
            folders.push_back(entry.name);
}

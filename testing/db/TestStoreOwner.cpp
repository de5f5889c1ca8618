/*
 * Acts as a data store's owner and moves resource files between the root folder and the service.
 * Each transfer blocks until its task ends, and the task's text decides the outcome: empty means
 * success, anything else is kept as the last error.
 */
#include "testing/db/TestStoreOwner.h"

#include <memory>
#include <vector>

#include "core/db/store/net/CZKDBNetAccess.h"

namespace ZKSmartDB::testing {

TestStoreOwner::TestStoreOwner(CZKDBNetAccess* net, std::wstring rootDir, ZKSmartFormat::SZKFTGuid guid)
    : net_(net), rootDir_(std::move(rootDir)), guid_(std::move(guid))
{
    // File names are the root joined to the resource path with no separator, so the root must not
    // end in a slash: "/a/b//" becomes "/a/b".
    while (!rootDir_.empty() && rootDir_.back() == L'/')
        rootDir_.pop_back();
}

bool TestStoreOwner::finished(const std::wstring& text)
{
    // A success leaves an earlier error text in place.
    if (!text.empty())
        lastError = text;
    return text.empty();
}

bool TestStoreOwner::UploadResChange(const SZKDBResChange& change, bool quick)
{
    ++resUploads;
    lastResChange = change;
    lastQuick = quick;
    std::vector<std::wstring> deletions;
    for (const auto& entry : change.deletions)
        deletions.push_back(entry.first);
    // Deletions go first, and if they fail nothing is uploaded.
    if (!deletions.empty() && !finished(net_->DeletePathAry(deletions).get()))
        return false;
    std::vector<std::wstring> paths, files;
    for (const auto& entry : change.uploads) {
        paths.push_back(entry.first);
        files.push_back(rootDir_ + entry.first);
    }
    if (paths.empty())
        return true;
    auto result = std::make_shared<ZKSmartTool::CZKTLJson>();
    return finished((quick ? net_->QuickUploadFileAry(paths, files, result) : net_->UploadFileAry(paths, files, result))
                        .get());
}

bool TestStoreOwner::syncFolder(const std::wstring& folder, bool quick)
{
    auto entries = std::make_shared<std::vector<SZKDBPathFile>>();
    if (!finished((quick ? net_->QuickFindByPathDir(folder, entries) : net_->FindByPathDir(folder, entries)).get()))
        return false;
    std::vector<std::wstring> targets;
    for (const auto& entry : *entries)
        targets.push_back(rootDir_ + entry.path);
    // An empty listing counts as success without a download request.
    return entries->empty() || finished(net_->DownloadPathFileAry(*entries, targets, !quick).get());
}

}  // namespace ZKSmartDB::testing

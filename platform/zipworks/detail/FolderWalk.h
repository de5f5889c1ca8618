#pragma once

#include <string>
#include <vector>

namespace ZipInterface::detail {

// Opens the folders below a root that entries are written into, making the
// missing ones (0755). The folder of the last call stays open: the next call
// walks on from where its path parts from that one, so each part of a path is
// opened once, by name within its parent, and unpacking costs the length of
// the entries' names, not their depth times their number.
class FolderWalk
{
public:
    explicit FolderWalk(std::string root) : root_(std::move(root)) {}
    ~FolderWalk();
    FolderWalk(const FolderWalk&) = delete;
    FolderWalk& operator=(const FolderWalk&) = delete;

    // The descriptor of the folder `relative` ("a/b", empty for the root),
    // valid until the next call; -1, with the reason, when a part cannot be
    // made or opened, is no folder or is a symbolic link (writing through it
    // would leave the root).
    int Enter(const std::string& relative, std::string& reason);

private:
    bool reopen(std::size_t keep, std::string& reason);
    bool enterPart(const std::string& part, std::string& reason);
    std::string openPath() const;

    std::string root_;
    std::vector<std::string> parts_;  // of the folder open in fd_
    int fd_ = -1;
};

}  // namespace ZipInterface::detail

#pragma once

#include <QString>

namespace EditorShared {

// Zip archives of folders; callers may use them on worker threads.
class CZip {
public:
    // Unpacks the archive into the folder, after removing whatever the folder
    // path named before (a file, a link, or a folder with all it holds), also
    // when the unpacking then fails. An empty path or a root is refused.
    static bool unZip(const QString& zipFile, const QString& targetFolder);
    // Packs the folder's contents into the archive, replacing it.
    static bool zip(const QString& sourceFolder, const QString& zipFile);
    // Why the calling thread's last failed call failed.
    static QString lastError();
};

}  // namespace EditorShared

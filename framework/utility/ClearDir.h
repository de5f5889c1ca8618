#pragma once

#include <QString>

namespace NWUTILITY {

// Empties the folder (removeFolder false) or removes it with everything in it.
// Symbolic links inside are removed as links: nothing outside the folder is
// touched. Entries that cannot be deleted stay, with the folders above them.
// A missing folder, an empty path and the root do nothing.
void ClearDir(const QString& path, bool removeFolder);

}  // namespace NWUTILITY

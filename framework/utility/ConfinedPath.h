#pragma once

#include <QString>

namespace NWUTILITY {

// The local path of `name` (text from a server reply, a package or a project:
// an id, a name, a file name, with "/" or "\" between its parts) inside
// `folder`. The path is joined, cleaned and checked where it ends up: false,
// with the reason, when it would name the folder itself or lie outside it (a
// ".." part, an absolute or empty name, a NUL, or a link inside the folder
// that points elsewhere).
bool ConfinedPath(const QString& folder, const QString& name, QString& path, QString& error);

}  // namespace NWUTILITY

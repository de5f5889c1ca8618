/*
 * Joins a name to a folder and accepts the result only if it lies below that folder, tested first
 * as cleaned text and then with links resolved. path is written only on success and error only on
 * refusal.
 */
#include "framework/utility/ConfinedPath.h"

#include <QDir>
#include <QFileInfo>

namespace NWUTILITY {

namespace {

// The added slash keeps out siblings: /a/data2/x is not inside /a/data.
bool Inside(const QString& path, const QString& base) { return path.startsWith(base + QLatin1Char('/')); }

// The path with its deepest existing folder resolved through its links.
QString Resolved(const QString& path) {
    QString existing = path;
    QString rest;
    // canonicalFilePath is empty for a missing path, so missing parts move to rest first: with
    // only /a/b there, /a/b/new/x leaves /new/x. exists() is false for a dangling link, hence the
    // second test.
    while (!QFileInfo::exists(existing) && !QFileInfo(existing).isSymLink()) {
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0) return path;
        rest.prepend(existing.mid(slash));
        existing.truncate(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    // A dangling link leads nowhere that can be checked.
    return canonical.isEmpty() ? QString() : canonical + rest;
}

}  // namespace

bool ConfinedPath(const QString& folder, const QString& name, QString& path, QString& error) {
    const QString relative = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const auto refuse = [&](const QString& why) {
        error = QStringLiteral("the name \"%1\" %2").arg(name, why);
        return false;
    };
    if (relative.isEmpty()) return refuse(QStringLiteral("is empty"));
    if (relative.contains(QChar(0))) return refuse(QStringLiteral("holds a NUL character"));
    if (relative.startsWith(QLatin1Char('/'))) return refuse(QStringLiteral("is an absolute path"));
    // Cleaning works out the ".." parts: a/../b stays as b, while ../b fails the test below.
    const QString joined = QDir::cleanPath(base + QLatin1Char('/') + relative);
    if (joined == base) return refuse(QStringLiteral("names the folder ") + base + QStringLiteral(" itself"));
    if (!Inside(joined, base)) return refuse(QStringLiteral("leads out of the folder ") + base);
    const QString resolvedBase = Resolved(base);
    // The folder may itself lie behind a link, so both sides are resolved.
    if (!Inside(Resolved(joined), resolvedBase.isEmpty() ? base : resolvedBase))
        return refuse(QStringLiteral("leads through a link out of the folder ") + base);
    path = joined;
    return true;
}

}  // namespace NWUTILITY

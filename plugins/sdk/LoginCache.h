#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace HalvoPlugin {

class CDataProtector;

// One remembered user of the login window; the password in plain text in memory.
struct LoginCacheEntry {
    QString user;
    QString passwd;  // empty when it is not to be remembered
    QStringList cimUrlList;
    QStringList vxmUrlList;
};

// The users of a cache document, most recent first. A document that is no
// JSON array, or holds a password sealed elsewhere, altered or under a key
// made anew since, gives no users and says why in `error`; a password in the
// older unsealed form is read as it was.
QList<LoginCacheEntry> ParseLoginCache(const QByteArray& document, CDataProtector& protector,
                                       QString* error = nullptr);
// The cache document with the passwords sealed; empty, with the reason, when
// a password cannot be sealed.
QByteArray SerializeLoginCache(const QList<LoginCacheEntry>& entries, CDataProtector& protector,
                               QString* error = nullptr);

// The cache file: readable by its user only. A missing file gives no users;
// an unreadable or foreign file (another user's), or a document that does not
// open, gives none with the reason in `error`.
QList<LoginCacheEntry> ReadLoginCache(const QString& path, CDataProtector& protector, QString* error = nullptr);
// Replaces the file; false, with the file as it was and the reason, when a
// password cannot be sealed or the file cannot be written.
bool WriteLoginCache(const QString& path, const QList<LoginCacheEntry>& entries, CDataProtector& protector,
                     QString* error = nullptr);

// The users for the login page, passwords in plain text.
QJsonArray LoginCacheToJson(const QList<LoginCacheEntry>& entries);

// Puts the login first: the user's entry moves to the front with the address
// first in its lists (once) and the password to keep.
void RememberLogin(QList<LoginCacheEntry>& entries, const QString& user, const QString& keptPasswd,
                   const QString& cimUrl, const QString& vxmUrl);

}  // namespace HalvoPlugin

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
// JSON array, or holds a password sealed elsewhere or altered, gives no users;
// a password in the older unsealed form is read as it was.
QList<LoginCacheEntry> ParseLoginCache(const QByteArray& document, CDataProtector& protector);
// The cache document with the passwords sealed; an entry whose password cannot
// be sealed keeps an empty password.
QByteArray SerializeLoginCache(const QList<LoginCacheEntry>& entries, CDataProtector& protector);

// The cache file: readable by its user only. A missing, unreadable or foreign
// file (another user's) gives no users.
QList<LoginCacheEntry> ReadLoginCache(const QString& path, CDataProtector& protector);
// Replaces the file; false when it cannot be written.
bool WriteLoginCache(const QString& path, const QList<LoginCacheEntry>& entries, CDataProtector& protector);

// The users for the login page, passwords in plain text.
QJsonArray LoginCacheToJson(const QList<LoginCacheEntry>& entries);

// Puts the login first: the user's entry moves to the front with the address
// first in its lists (once) and the password to keep.
void RememberLogin(QList<LoginCacheEntry>& entries, const QString& user, const QString& keptPasswd,
                   const QString& cimUrl, const QString& vxmUrl);

}  // namespace HalvoPlugin

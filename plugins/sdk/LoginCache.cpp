/*
 * Keeps the remembered logins as a JSON array, with the passwords sealed on disk and plain in
 * memory. Reading checks the file, parses it and opens the passwords through the protector;
 * writing seals them, fills a side file and renames it over the old one. One password that fails
 * to open or to be sealed ends the whole operation. RememberLogin changes only the list it is
 * given, so the caller has to write that list to keep the change.
 */
#include "plugins/sdk/LoginCache.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>
#include <cstdio>

#include "plugins/sdk/CDataProtector.h"

namespace HalvoPlugin {

namespace {

QStringList textList(const QJsonValue& value) {
    QStringList list;
    for (const QJsonValue& item : value.toArray()) list << item.toString();
    return list;
}

// A null text is left out of the document.
void putText(QJsonObject& object, const char* key, const QString& text) {
    // Null differs from empty here: an entry read without a user has a null name and is written
    // back without the key, while an empty text would be stored as "".
    if (!text.isNull()) object.insert(QLatin1String(key), text);
}

// False, with the reason in `error` when asked for.
bool failWith(QString* error, const QString& reason) {
    if (error) *error = reason;
    return false;
}

void putFirst(QStringList& list, const QString& value) {
    list.removeAll(value);
    list.prepend(value);
}

}  // namespace

QList<LoginCacheEntry> ParseLoginCache(const QByteArray& document, CDataProtector& protector, QString* error) {
    const QJsonDocument json = QJsonDocument::fromJson(document);
    if (!json.isArray()) {
        failWith(error, QStringLiteral("the login cache is no JSON array"));
        return {};
    }
    QList<LoginCacheEntry> entries;
    for (const QJsonValue& value : json.array()) {
        const QJsonObject object = value.toObject();
        LoginCacheEntry entry;
        entry.user = object.value("user").toString();
        entry.cimUrlList = textList(object.value("cimUrlList"));
        entry.vxmUrlList = textList(object.value("vxmUrlList"));
        const QByteArray stored = object.value("passwd").toString().toLatin1();
        if (!stored.isEmpty()) {
            switch (protector.Unprotect(stored, entry.user, entry.passwd)) {
                case CDataProtector::Opened::Sealed:
                    break;
                case CDataProtector::Opened::NotSealed:
                    // The older form is plain base64 of the UTF-8 text: "YWJj" gives "abc". The
                    // next SerializeLoginCache seals it.
                    entry.passwd = QString::fromUtf8(QByteArray::fromBase64(stored));
                    break;
                case CDataProtector::Opened::Refused: {
                    const QString why = protector.LastError();
                    failWith(error, QStringLiteral("the remembered password of %1 does not open%2")
                                        .arg(entry.user, why.isEmpty() ? QString() : QStringLiteral(": ") + why));
                    // Entries already read are dropped as well: the caller gets the full list or
                    // none.
                    return {};
                }
            }
        }
        entries << entry;
    }
    return entries;
}

QByteArray SerializeLoginCache(const QList<LoginCacheEntry>& entries, CDataProtector& protector, QString* error) {
    QJsonArray array;
    for (const LoginCacheEntry& entry : entries) {
        QJsonObject object;
        putText(object, "user", entry.user);
        // Made anew for each entry: without a password it stays empty and "passwd" is written as
        // "", which ParseLoginCache reads as none remembered.
        QByteArray sealed;
        if (!entry.passwd.isEmpty() && !protector.Protect(entry.passwd, entry.user, sealed)) {
            failWith(error,
                     QStringLiteral("the password of %1 cannot be sealed: %2").arg(entry.user, protector.LastError()));
            return {};
        }
        object.insert("passwd", QString::fromLatin1(sealed));
        object.insert("cimUrlList", QJsonArray::fromStringList(entry.cimUrlList));
        object.insert("vxmUrlList", QJsonArray::fromStringList(entry.vxmUrlList));
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QList<LoginCacheEntry> ReadLoginCache(const QString& path, CDataProtector& protector, QString* error) {
    const QFileInfo info(path);
    // exists() follows links, so a dangling link looks missing to it; the second test sends such a
    // link on to be refused with a reason.
    if (!info.exists() && !info.isSymLink()) return {};
    if (!info.isFile() || info.isSymLink() || info.ownerId() != ::getuid()) {
        failWith(error, QStringLiteral("the login cache %1 is no file of this user").arg(path));
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failWith(error, QStringLiteral("the login cache %1 cannot be read: %2").arg(path, file.errorString()));
        return {};
    }
    return ParseLoginCache(file.readAll(), protector, error);
}

bool WriteLoginCache(const QString& path, const QList<LoginCacheEntry>& entries, CDataProtector& protector,
                     QString* error) {
    const QByteArray document = SerializeLoginCache(entries, protector, error);
    // A list without entries still serializes to a non-empty text, so an empty document means a
    // password that could not be sealed.
    if (document.isEmpty()) return false;
    const QString partPath = path + QStringLiteral(".part");
    QFile::remove(partPath);
    QFile file(partPath);
    // The permissions are narrowed before any content is written.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return failWith(error,
                        QStringLiteral("the login cache %1 cannot be written: %2").arg(partPath, file.errorString()));
    const bool written = file.write(document) == document.size();
    file.close();
    // Both paths lie in one directory, so the rename replaces the old file in one step; until then
    // that file is untouched.
    if (!written ||
        ::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(partPath);
        return failWith(error, QStringLiteral("the login cache %1 cannot be written").arg(path));
    }
    return true;
}

// The result is not a cache document: ParseLoginCache would take its plain passwd for a sealed or
// base64 text.
QJsonArray LoginCacheToJson(const QList<LoginCacheEntry>& entries) {
    QJsonArray array;
    for (const LoginCacheEntry& entry : entries) {
        QJsonObject object;
        putText(object, "user", entry.user);
        putText(object, "passwd", entry.passwd);
        object.insert("cimUrlList", QJsonArray::fromStringList(entry.cimUrlList));
        object.insert("vxmUrlList", QJsonArray::fromStringList(entry.vxmUrlList));
        array.append(object);
    }
    return array;
}

// With the entries A and B, where B has the addresses x and y, a login of B at y leaves B first
// with y, x, and then A. The kept password replaces the old one even when it is empty, which
// forgets it.
void RememberLogin(QList<LoginCacheEntry>& entries, const QString& user, const QString& keptPasswd,
                   const QString& cimUrl, const QString& vxmUrl) {
    LoginCacheEntry entry{user, keptPasswd, {}, {}};
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].user != user) continue;
        entry.cimUrlList = entries[i].cimUrlList;
        entry.vxmUrlList = entries[i].vxmUrlList;
        entries.removeAt(i);
        break;
    }
    putFirst(entry.cimUrlList, cimUrl);
    putFirst(entry.vxmUrlList, vxmUrl);
    entries.prepend(entry);
}

}  // namespace HalvoPlugin

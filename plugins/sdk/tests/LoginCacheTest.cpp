// The login cache: remembered users, their sealed passwords and the file that only its user may read.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

#include <functional>

#include "plugins/sdk/CDataProtector.h"
#include "plugins/sdk/LoginCache.h"
#include "testing/TempDir.h"

using namespace HalvoPlugin;

namespace {

// Gives the permission bits of a file, or 0 when stat fails, so a missing file can never pass a
// check for 0600. stat follows links, so for a link this is the mode of its target.
unsigned fileMode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class LoginCache : public ::testing::Test {
protected:
    QString path(const char* name) const { return QString::fromStdString((folder.path() / name).string()); }

    // The folder must stay declared before the protector: members are built in this order, and
    // path() reads the folder while the protector is being set up.
    TempDir folder{"login_cache"};
    CDataProtector protector{path("key")};
};

TEST_F(LoginCache, RememberingALoginKeepsEachAddressOnceWithTheNewestFirst) {
    QList<LoginCacheEntry> entries;
    // After the third call ann is in front of bob with b before a. The fourth puts a first again
    // without a second copy, so four logins leave two users.
    RememberLogin(entries, "ann", "pw1", "http://a", "");
    RememberLogin(entries, "bob", "", "http://a", "");
    RememberLogin(entries, "ann", "pw2", "http://b", "");
    RememberLogin(entries, "ann", "", "http://a", "");
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].user, "ann");
    // The newest login decides the password too: the empty one of the last call replaces pw2.
    EXPECT_EQ(entries[0].passwd, "");
    EXPECT_EQ(entries[0].cimUrlList, (QStringList{"http://a", "http://b"}));
    // An empty second address is kept like any other one, once, although ann came with it three
    // times.
    EXPECT_EQ(entries[0].vxmUrlList, QStringList{""});
    EXPECT_EQ(entries[1].user, "bob");
}

TEST_F(LoginCache, PasswordsAreSealedInAFileOnlyItsUserReads) {
    // The accented letter takes two bytes in UTF-8, so the password would not survive a trip
    // through Latin-1 or ASCII. The user without a password must come back with an empty one.
    const QList<LoginCacheEntry> entries{{"ann", "sécret", {"http://a"}, {""}},
                                         {"bob", "", {"http://b"}, {""}}};
    ASSERT_TRUE(WriteLoginCache(path("cache.json"), entries, protector));
    EXPECT_EQ(fileMode(path("cache.json")), 0600u);
    EXPECT_EQ(fileMode(path("key")), 0600u);
    QFile file(path("cache.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_EQ(text.indexOf("sécret"), -1);
    // Base64 alone would hide nothing, so the encoded form must be missing from the file as well
    // as the plain one.
    EXPECT_EQ(text.indexOf(QByteArray("sécret").toBase64()), -1);

    const QList<LoginCacheEntry> read = ReadLoginCache(path("cache.json"), protector);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].passwd, "sécret");
    EXPECT_EQ(read[1].passwd, "");
    EXPECT_EQ(read[0].cimUrlList, QStringList{"http://a"});
    // LoginCacheToJson gives the password in the clear, unlike the text that is written to the
    // file.
    EXPECT_EQ(LoginCacheToJson(read)[0].toObject().value("passwd").toString(), "sécret");
}

TEST_F(LoginCache, AnOlderUnsealedPasswordIsReadAndSealedAtTheNextWrite) {
    // Here the password is only base64, with no seal around it. Parsing has to tell the two forms
    // apart and still give the plain password.
    const QByteArray older = R"([{"user":"ann","passwd":")" + QByteArray("old pw").toBase64() +
                             R"(","cimUrlList":["http://a"],"vxmUrlList":[""]}])";
    const QList<LoginCacheEntry> read = ParseLoginCache(older, protector);
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].passwd, "old pw");
    const QByteArray written = SerializeLoginCache(read, protector);
    // The unsealed form must be gone after one write, and the new text must open under the same
    // protector.
    EXPECT_EQ(written.indexOf(QByteArray("old pw").toBase64()), -1);
    EXPECT_EQ(ParseLoginCache(written, protector)[0].passwd, "old pw");
}

TEST_F(LoginCache, ADamagedMovedOrForeignCacheGivesNoUsers) {
    const QByteArray sealed = SerializeLoginCache({{"ann", "pw", {"http://a"}, {""}}}, protector);
    const QJsonArray array = QJsonDocument::fromJson(sealed).array();
    const QString seal = array[0].toObject().value("passwd").toString();

    // The bit is flipped in the decoded bytes and the result encoded again, so the text is still
    // valid base64 inside valid JSON and only opening the seal can turn it down.
    QByteArray flipped = QByteArray::fromBase64(seal.toLatin1());
    flipped[flipped.size() - 1] = char(flipped[flipped.size() - 1] ^ 1);
    QByteArray tampered = sealed;
    tampered.replace(seal.toLatin1(), flipped.toBase64());
    // The seal is left whole and only the user's name changes. It must not open then, so a
    // password cannot be carried over to another entry.
    QByteArray moved = sealed;
    moved.replace("\"ann\"", "\"eve\"");
    CDataProtector otherKey(path("other.key"));

    QString error;
    EXPECT_TRUE(ParseLoginCache(tampered, protector, &error).isEmpty());
    EXPECT_EQ(error, "the remembered password of ann does not open");
    EXPECT_TRUE(ParseLoginCache(moved, protector).isEmpty());
    EXPECT_TRUE(ParseLoginCache(sealed, otherKey).isEmpty());
    // Valid JSON is not enough: an object in place of the array gives no users either.
    EXPECT_TRUE(ParseLoginCache("{\"user\":\"ann\"}", protector).isEmpty());
    EXPECT_TRUE(ParseLoginCache("not json", protector, &error).isEmpty());
    EXPECT_EQ(error, "the login cache is no JSON array");
    // The text still holds the message of the parse before. Clearing it shows that a missing file
    // leaves it empty.
    error.clear();
    EXPECT_TRUE(ReadLoginCache(path("missing.json"), protector, &error).isEmpty());
    EXPECT_TRUE(error.isEmpty()) << "a missing cache is no failure";
    // The unchanged text still opens, so the refusals above come from the changes made to it and
    // from the other key.
    EXPECT_EQ(ParseLoginCache(sealed, protector).size(), 1);
}

// A key file of the wrong size, open to others or no plain file is made anew:
// the cache sealed under the old key fails to read with the reason, once; the
// next write seals under the new key and the read after it gives every user.
TEST_F(LoginCache, AnUnfitKeyFileIsMadeAnewAndTheCacheFailsOnceWithTheReason) {
    // bob has no password to open, yet he is missing too when ann's fails: the read gives all
    // users or none.
    const QList<LoginCacheEntry> entries{{"ann", "pw", {"http://a"}, {""}}, {"bob", "", {"http://b"}, {""}}};
    const struct {
        const char* what;
        std::function<void(const QString&)> damage;
        const char* reason;
    } cases[] = {
        {"16 bytes", [](const QString& key) { QFile::resize(key, 16); }, "holds 16 bytes, not 32"},
        {"readable by others",
         [](const QString& key) {
             // Read and write for the owner make 0600, and read for others adds 04, which gives
             // the 0604 in the reason.
             QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
         },
         "is open to other users (mode 0604)"},
        {"a link",
         [](const QString& key) {
             // The link leads to the very key that sealed the cache, so its content is right and
             // only its being a link makes it unfit.
             QFile::rename(key, key + ".target");
             QFile::link(key + ".target", key);
         },
         "is no plain file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString key = path("case.key");
        // The case before may have left a link and its target. Both must go, because QFile::rename
        // does not overwrite an existing target.
        QFile::remove(key);
        QFile::remove(key + ".target");
        CDataProtector sealing(key);
        ASSERT_TRUE(WriteLoginCache(path("cache.json"), entries, sealing));
        c.damage(key);

        // A new protector is needed here, as the one that sealed the cache may still hold the old
        // key in memory.
        CDataProtector reading(key);
        QString error;
        EXPECT_TRUE(ReadLoginCache(path("cache.json"), reading, &error).isEmpty());
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        EXPECT_TRUE(error.contains("a new key was made")) << error.toStdString();
        EXPECT_EQ(fileMode(key), 0600u);
        EXPECT_EQ(QFileInfo(key).size(), 32);
        // The mode and the size are those of a link's target, so only this check shows that a
        // plain file has taken the link's place.
        EXPECT_FALSE(QFileInfo(key).isSymLink());

        ASSERT_TRUE(WriteLoginCache(path("cache.json"), entries, reading, &error)) << error.toStdString();
        // A third protector has to take the key from the file, which shows that the new key was
        // stored and not just kept by the one that made it.
        CDataProtector again(key);
        error.clear();
        const QList<LoginCacheEntry> read = ReadLoginCache(path("cache.json"), again, &error);
        ASSERT_EQ(read.size(), 2);
        EXPECT_EQ(read[0].passwd, "pw");
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
}

// A password that cannot be sealed (the key cannot be made) fails the write
// with the reason and leaves the file as it was.
TEST_F(LoginCache, AWriteThatCannotSealAPasswordFailsAndKeepsTheFile) {
    ASSERT_TRUE(WriteLoginCache(path("cache.json"), {{"ann", "pw", {"http://a"}, {""}}}, protector));
    QFile file(path("cache.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    // The file is closed here and opened by name again below, so the comparison reads what the
    // path holds after the failed write.
    file.close();
    // A folder in the key's place can neither be read as a key nor be replaced by one, so this
    // protector has nothing to seal with.
    ASSERT_TRUE(QDir().mkpath(path("folder.key")));
    CDataProtector unusable(path("folder.key"));
    QString error;
    EXPECT_FALSE(WriteLoginCache(path("cache.json"), {{"bob", "secret", {}, {}}}, unusable, &error));
    // The message names both the step that failed and its cause, the key that could not be made.
    EXPECT_TRUE(error.contains("cannot be sealed")) << error.toStdString();
    EXPECT_TRUE(error.contains("cannot be replaced")) << error.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_TRUE(WriteLoginCache(path("cache.json"), {{"bob", "", {}, {}}}, unusable)) << "no password to seal";
}

}  // namespace

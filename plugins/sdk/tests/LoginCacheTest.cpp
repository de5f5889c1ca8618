// The login cache: remembered users, their sealed passwords and the file that only its user may read.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

#include "plugins/sdk/CDataProtector.h"
#include "plugins/sdk/LoginCache.h"
#include "testing/TempDir.h"

using namespace HalvoPlugin;

namespace {

unsigned fileMode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class LoginCache : public ::testing::Test {
protected:
    QString path(const char* name) const { return QString::fromStdString((folder.path() / name).string()); }

    TempDir folder{"login_cache"};
    CDataProtector protector{path("key")};
};

TEST_F(LoginCache, RememberingALoginKeepsEachAddressOnceWithTheNewestFirst) {
    QList<LoginCacheEntry> entries;
    RememberLogin(entries, "ann", "pw1", "http://a", "");
    RememberLogin(entries, "bob", "", "http://a", "");
    RememberLogin(entries, "ann", "pw2", "http://b", "");
    RememberLogin(entries, "ann", "", "http://a", "");
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].user, "ann");
    EXPECT_EQ(entries[0].passwd, "");
    EXPECT_EQ(entries[0].cimUrlList, (QStringList{"http://a", "http://b"}));
    EXPECT_EQ(entries[0].vxmUrlList, QStringList{""});
    EXPECT_EQ(entries[1].user, "bob");
}

TEST_F(LoginCache, PasswordsAreSealedInAFileOnlyItsUserReads) {
    const QList<LoginCacheEntry> entries{{"ann", "sécret", {"http://a"}, {""}},
                                         {"bob", "", {"http://b"}, {""}}};
    ASSERT_TRUE(WriteLoginCache(path("cache.json"), entries, protector));
    EXPECT_EQ(fileMode(path("cache.json")), 0600u);
    EXPECT_EQ(fileMode(path("key")), 0600u);
    QFile file(path("cache.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_EQ(text.indexOf("sécret"), -1);
    EXPECT_EQ(text.indexOf(QByteArray("sécret").toBase64()), -1);

    const QList<LoginCacheEntry> read = ReadLoginCache(path("cache.json"), protector);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].passwd, "sécret");
    EXPECT_EQ(read[1].passwd, "");
    EXPECT_EQ(read[0].cimUrlList, QStringList{"http://a"});
    EXPECT_EQ(LoginCacheToJson(read)[0].toObject().value("passwd").toString(), "sécret");
}

TEST_F(LoginCache, AnOlderUnsealedPasswordIsReadAndSealedAtTheNextWrite) {
    const QByteArray older = R"([{"user":"ann","passwd":")" + QByteArray("old pw").toBase64() +
                             R"(","cimUrlList":["http://a"],"vxmUrlList":[""]}])";
    const QList<LoginCacheEntry> read = ParseLoginCache(older, protector);
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].passwd, "old pw");
    const QByteArray written = SerializeLoginCache(read, protector);
    EXPECT_EQ(written.indexOf(QByteArray("old pw").toBase64()), -1);
    EXPECT_EQ(ParseLoginCache(written, protector)[0].passwd, "old pw");
}

TEST_F(LoginCache, ADamagedMovedOrForeignCacheGivesNoUsers) {
    const QByteArray sealed = SerializeLoginCache({{"ann", "pw", {"http://a"}, {""}}}, protector);
    const QJsonArray array = QJsonDocument::fromJson(sealed).array();
    const QString seal = array[0].toObject().value("passwd").toString();

    QByteArray flipped = QByteArray::fromBase64(seal.toLatin1());
    flipped[flipped.size() - 1] = char(flipped[flipped.size() - 1] ^ 1);
    QByteArray tampered = sealed;
    tampered.replace(seal.toLatin1(), flipped.toBase64());
    QByteArray moved = sealed;
    moved.replace("\"ann\"", "\"eve\"");
    CDataProtector otherKey(path("other.key"));

    EXPECT_TRUE(ParseLoginCache(tampered, protector).isEmpty());
    EXPECT_TRUE(ParseLoginCache(moved, protector).isEmpty());
    EXPECT_TRUE(ParseLoginCache(sealed, otherKey).isEmpty());
    EXPECT_TRUE(ParseLoginCache("{\"user\":\"ann\"}", protector).isEmpty());
    EXPECT_TRUE(ParseLoginCache("not json", protector).isEmpty());
    EXPECT_TRUE(ReadLoginCache(path("missing.json"), protector).isEmpty());
    EXPECT_EQ(ParseLoginCache(sealed, protector).size(), 1);
}

TEST_F(LoginCache, AKeyFileOthersMayReadIsNotUsed) {
    QByteArray sealed;
    ASSERT_TRUE(protector.Protect("pw", "ann", sealed));
    QFile::setPermissions(path("key"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    CDataProtector reopened(path("key"));
    QString secret;
    EXPECT_EQ(reopened.Unprotect(sealed, "ann", secret), CDataProtector::Opened::Refused);
    QByteArray again;
    EXPECT_FALSE(reopened.Protect("pw", "ann", again));
}

}  // namespace

// The business utilities: natural order, damaged JSON and XML, MD5, unzip and
// observers.
#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <zlib.h>

#include "framework/kernel/IBizMgr.h"
#include "plugins/biz/tests/BizPlugFixture.h"
#include "testing/TempDir.h"

namespace {

class BizUtil : public BizPlug {
protected:
    QString At(const QString& name) const { return QString::fromStdString(folder.file(name.toStdString())); }
    // Returns the full path for direct use in a call. The file is closed when the local QFile
    // goes, so the bytes are on disk before the caller reads them. Parent folders are not created
    // and must exist already.
    QString Write(const QString& name, const QByteArray& bytes) const {
        QFile file(At(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }
    TempDir folder{"bizutil"};
};

// A zip archive of stored entries (name, content); a name ending in "/" is a folder.
QByteArray StoredZip(const QList<QPair<QByteArray, QByteArray>>& entries) {
    // Local headers with their contents go into one buffer while the matching directory records
    // gather in the other, which is appended once all the offsets are known.
    QByteArray archive, directory;
    // Low byte first, as zip requires: 0x04034b50 comes out as the bytes 50 4b 03 04.
    auto le16 = [](QByteArray& out, quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
    auto le32 = [&](QByteArray& out, quint32 v) {
        le16(out, quint16(v & 0xffff)), le16(out, quint16(v >> 16));
    };
    for (const auto& [name, content] : entries) {
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef*>(content.constData()), uInt(content.size())));
        // Taken before the local header is appended, because the directory record must point at
        // the header's start. After an entry "dir/" without content the next offset is 34: 30
        // header bytes plus 4 for the name.
        const quint32 offset = quint32(archive.size());
        // Signature, version needed, flags, method 0 for stored, then time and date as one zero
        // field.
        le32(archive, 0x04034b50), le16(archive, 20), le16(archive, 0), le16(archive, 0), le32(archive, 0);
        // Stored data is not compressed, so the compressed and the uncompressed size are the same
        // number.
        le32(archive, crc), le32(archive, quint32(content.size())), le32(archive, quint32(content.size()));
        le16(archive, quint16(name.size())), le16(archive, 0);
        archive += name + content;
        // The directory record repeats the checksum, sizes and name of the local header; the two
        // must agree for a reader to accept the entry.
        le32(directory, 0x02014b50), le16(directory, 20), le16(directory, 20), le16(directory, 0),
            le16(directory, 0);
        le32(directory, 0), le32(directory, crc), le32(directory, quint32(content.size()));
        le32(directory, quint32(content.size())), le16(directory, quint16(name.size())), le16(directory, 0);
        le16(directory, 0), le16(directory, 0), le16(directory, 0), le32(directory, 0),
            le32(directory, offset);
        directory += name;
    }
    // Measured before the directory is appended, since the end record needs the position where it
    // starts.
    const quint32 directoryAt = quint32(archive.size());
    archive += directory;
    // The end record carries the entry count twice, for this disk and in total. Without entries it
    // is the whole archive, 22 bytes long.
    le32(archive, 0x06054b50), le16(archive, 0), le16(archive, 0), le16(archive, quint16(entries.size()));
    le16(archive, quint16(entries.size())), le32(archive, quint32(directory.size())),
        le32(archive, directoryAt);
    le16(archive, 0);
    return archive;
}

// Keeps both arguments of each notice in order of arrival, so a test can check the count as well
// as the values.
struct Notified : BIZHUB::BizUtilObserver {
    void OnNotify(const QVariant& first, const QVariant& second) override { calls.append({first, second}); }
    QList<QPair<QVariant, QVariant>> calls;
};

}  // namespace

TEST_F(BizUtil, NaturalCompareOrdersNumbersByValue) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // "Floor 2" sorts before "Floor 10" because 2 is less than 10, although the character 2 is
    // greater than 1. Equal values are not a tie: "a01" goes before "a1". Letters compare by case,
    // so "B" precedes "a". The last pair has a digit run beyond 32 bits, which is expected before
    // 1.
    for (const Case& c : {Case{"Floor 2", "Floor 10", -1}, Case{"a2", "a10", -1}, Case{"a1", "a01", 1},
                          Case{"abc", "abcd", -1}, Case{"abcd", "abc", 1}, Case{"B", "a", -1},
                          Case{"F3", "F3", 0}, Case{"", "", 0}, Case{"x99999999999", "x1", -1}})
        EXPECT_EQ(Util()->NaturalCompare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST_F(BizUtil, DamagedJsonAndXmlGiveEmptyResults) {
    EXPECT_TRUE(Util()->ReadJsonFile(At("missing.json")).isNull());
    EXPECT_TRUE(Util()->ReadJsonFile(Write("cut.json", "{\"a\": [1, 2")).isNull());
    EXPECT_EQ(Util()->ReadJsonFile(Write("good.json", "{\"a\": 1}")).object().value("a"), 1);

    EXPECT_TRUE(Util()->ReadXmlFile(At("missing.xml")).isNull());
    const auto damaged = Util()->ReadXmlFile(Write("cut.xml", "<root><a"));
    // A missing file gives a null pointer, but a damaged one gives a node with no tag name and no
    // children, so callers have to check both.
    ASSERT_FALSE(damaged.isNull());
    EXPECT_TRUE(damaged->tagName.isEmpty());
    EXPECT_TRUE(damaged->children.isEmpty());

    const auto tree =
        Util()->ReadXmlFile(Write("tree.xml", "<root b=\"2\" a=\"1\"><x n=\"1\">one</x><y/></root>"));
    ASSERT_FALSE(tree.isNull());
    EXPECT_EQ(tree->tagName, "root");
    // The file has b before a; the keys come back sorted, so the source order of attributes is
    // lost.
    EXPECT_EQ(tree->attributes.keys(), QStringList({"a", "b"}));
    ASSERT_EQ(tree->children.size(), 2);
    EXPECT_EQ(tree->children[0]->text, "one");
    // The root has no text of its own here: its text includes that of the elements below it.
    EXPECT_EQ(tree->text, "one");
    // The walk stops at the first child that is no element.
    const auto mixed = Util()->ReadXmlFile(Write("mixed.xml", "<root>text<x/><y/></root>"));
    EXPECT_TRUE(mixed->children.isEmpty());
}

TEST_F(BizUtil, FileMd5MatchesInAnyCaseAndNeverForAMissingFile) {
    const QString file = Write("data.bin", "hello");
    EXPECT_TRUE(Util()->FileMd5("5d41402abc4b2a76b9719d911017c592", file));
    EXPECT_TRUE(Util()->FileMd5("5D41402ABC4B2A76B9719D911017C592", file));
    EXPECT_FALSE(Util()->FileMd5("00000000000000000000000000000000", file));
    EXPECT_FALSE(Util()->FileMd5("", At("missing.bin")));
    // This is the MD5 of zero bytes, so a missing file must not be treated like an empty one.
    EXPECT_FALSE(Util()->FileMd5("d41d8cd98f00b204e9800998ecf8427e", At("missing.bin")));
}

TEST_F(BizUtil, UnZipWritesIntoTheFolderAndRefusesClimbingEntries) {
    const QString target = At("out");
    // Must come before the next Write, which cannot open a file in a folder that does not exist.
    ASSERT_TRUE(QDir().mkpath(target));
    Write("out/kept.txt", "kept");
    const QString archive =
        Write("good.zip", StoredZip({{"dir/", ""}, {"dir/sub/a.txt", "A"}, {"b.txt", "B"}}));
    // The archive has an entry for "dir/" but none for "dir/sub/", so unpacking has to create that
    // folder itself.
    ASSERT_TRUE(Util()->UnZip(archive, target));
    QFile a(target + "/dir/sub/a.txt");
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), "A");
    EXPECT_TRUE(QFile::exists(target + "/b.txt"));
    EXPECT_TRUE(QFile::exists(target + "/kept.txt")) << "what the folder held stays";

    // From the target folder "out" the second name leads one level up, into the temporary folder,
    // which is where the check looks for it.
    const QString climbing = Write("climb.zip", StoredZip({{"c.txt", "C"}, {"../escaped.txt", "X"}}));
    EXPECT_FALSE(Util()->UnZip(climbing, target));
    EXPECT_FALSE(QFile::exists(At("escaped.txt")));
    EXPECT_FALSE(Util()->UnZip(Write("not.zip", "not an archive"), target));
    // An archive without entries is still valid and succeeds, unlike the text file above, which
    // has no zip records.
    EXPECT_TRUE(Util()->UnZip(Write("empty.zip", StoredZip({})), target));
}

TEST_F(BizUtil, ObserversHearEachNoticeOnce) {
    Notified notified;
    Util()->AddObserver(&notified);
    // Adding the same observer twice is deliberate: the notice must still arrive once, and a
    // single removal must be enough to end it.
    Util()->AddObserver(&notified);
    Util()->NotifyObservers(1, QStringLiteral("two"));
    Util()->RemoveObserver(&notified);
    Util()->NotifyObservers(3, 4);
    // One call rules out both mistakes: a doubled registration would give two, and a removal
    // without effect would add the notice of 3 and 4.
    ASSERT_EQ(notified.calls.size(), 1);
    EXPECT_EQ(notified.calls[0].first, 1);
    EXPECT_EQ(notified.calls[0].second, "two");
}

/*
 * Gives the business code helpers for name ordering, JSON and XML reading, file dialogs,
 * downloads, MD5 checks and unpacking. The three dialogs share one path: RunDialog tells the
 * observers before and after, StartFolder picks where to open, and Remembered stores the choice in
 * settings that outlive the process.
 */
#include "plugins/biz/CBizUtil.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

#include "platform/zipworks/ZipWorks.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/CDownloadHelper.h"

namespace BIZHUB {

namespace {

int Sign(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// A space counts as a number too: NumberAt finds no digits there and gives 0, so "a 1" sorts
// before "a1".
bool DigitOrSpace(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(' ');
}

// The value of the run of decimal digits at the position; 0 for none or out of range.
int NumberAt(const QString& text, int at) {
    int end = at;
    while (end < text.size() && text[end] >= QLatin1Char('0') && text[end] <= QLatin1Char('9')) ++end;
    return text.mid(at, end - at).toInt();
}

QSharedPointer<SBizXmlNode> XmlNode(const QDomElement& element, SBizXmlNode* parent) {
    auto node = QSharedPointer<SBizXmlNode>::create();
    // The parent's list keeps the node alive, since the recursive call below drops the returned
    // pointer.
    if (parent) parent->children.append(node);
    node->tagName = element.tagName();
    // The text of nested elements is included: an element holding "x" and then a child with "y"
    // gets "xy".
    node->text = element.text();
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        node->attributes.insert(attribute.name(), attribute.value());
    }
    // The walk stops at the first child that is no element.
    for (QDomNode child = element.firstChild(); child.isElement(); child = child.nextSibling())
        XmlNode(child.toElement(), node.data());
    return node;
}

}  // namespace

// Digit runs compare by value, other characters one by one with case counting. "file2" against
// "file10" meets 2 and 10 at index 4 and gives -1, where plain text order would give 1.
int CBizUtil::NaturalCompare(const QString& a, const QString& b) {
    const int n = qMin(a.size(), b.size());
    // If one text begins with the other, the shorter comes first: "ab" against "abc" gives -1.
    const int fallback = n == a.size() ? -1 : 1;
    for (int i = 0; i < n; ++i) {
        const QChar ca = a[i], cb = b[i];
        if (DigitOrSpace(ca) && DigitOrSpace(cb)) {
            const int first = NumberAt(a, i), second = NumberAt(b, i);
            if (first != second) return first < second ? -1 : 1;
        }
        // Equal values can be written differently: "02" and "2" both count as 2, so the characters
        // decide and "02" comes first.
        if (ca != cb) return Sign(QString(ca).compare(QString(cb), Qt::CaseSensitive));
    }
    return a.size() == b.size() ? 0 : fallback;
}

QJsonDocument CBizUtil::ReadJsonFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return QJsonDocument();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // A parse error is only logged; the document returned is then null, as for a file that cannot
    // be opened.
    if (error.error != QJsonParseError::NoError) qDebug().noquote() << path + ": " + error.errorString();
    return document;
}

// A cancelled dialog returns an empty text and still sends the close notice, so observers can pair
// the two.
template <class Dialog>
QString CBizUtil::RunDialog(Dialog&& dialog) {
    ISubject<BizUtilObserver>::NotifyObservers([](BizUtilObserver* observer) { observer->OnDialogOpen(); });
    const QString chosen = dialog(FindMainWindow());
    ISubject<BizUtilObserver>::NotifyObservers([](BizUtilObserver* observer) { observer->OnDialogClose(); });
    return chosen;
}

namespace {
// The folder of the user's last file dialog, kept in the user's settings for the next tab.
QSettings& DialogSettings() {
    static QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kelvarn"),
                              QStringLiteral("FileDialogs"));
    return settings;
}
const QString kDialogLastFolderKey = QStringLiteral("lastFolder");
}  // namespace

QString CBizUtil::StartFolder(const QString& folder) const {
    if (!folder.isEmpty()) return folder;
    const QString last = DialogSettings().value(kDialogLastFolderKey).toString();
    // The remembered folder may have been deleted since; home is used then. A folder given by the
    // caller is passed on unchecked.
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::homePath();
}

QString CBizUtil::Remembered(const QString& chosen, bool isFolder) {
    // Empty means the dialog was cancelled, which must not overwrite the stored folder.
    if (chosen.isEmpty()) return chosen;
    // For a file /a/b/c.txt the folder /a/b is stored; a chosen folder is stored itself, not its
    // parent.
    DialogSettings().setValue(kDialogLastFolderKey, isFolder ? chosen : QFileInfo(chosen).absolutePath());
    // Written out at once, so another process can read the choice while this one still runs.
    DialogSettings().sync();
    return chosen;
}

QString CBizUtil::GetSaveFileName(const QString& caption, const QString& folder) {
    return Remembered(RunDialog([&](QWidget* parent) {
        return QFileDialog::getSaveFileName(parent, caption, StartFolder(folder));
    }));
}

QString CBizUtil::GetOpenFileName(const QString& caption, const QString& folder, const QString& filter) {
    return Remembered(RunDialog([&](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, caption, StartFolder(folder), filter);
    }));
}

QString CBizUtil::GetExistingDirectory(const QString& caption, const QString& folder) {
    return Remembered(RunDialog([&](QWidget* parent) {
                          return QFileDialog::getExistingDirectory(parent, caption, StartFolder(folder),
                                                                   QFileDialog::ShowDirsOnly |
                                                                       QFileDialog::DontResolveSymlinks);
                      }),
                      true);
}

// The result is true in every case and says nothing about how the download ends.
bool CBizUtil::DownloadFile(const QString& url, const QString& filePath, IDownloadObserver* observer) {
    (new CDownloadHelper(url, filePath, observer))->Start();
    return true;
}

void CBizUtil::NotifyObservers(const QVariant& first, const QVariant& second) {
    ISubject<BizUtilObserver>::NotifyObservers(
        [&](BizUtilObserver* observer) { observer->OnNotify(first, second); });
}

bool CBizUtil::FileMd5(const QString& expected, const QString& filePath) {
    QFile file(filePath);
    // A file that cannot be read matches nothing, not even an empty text.
    if (!file.open(QIODevice::ReadOnly)) return false;
    QCryptographicHash hash(QCryptographicHash::Md5);
    // The file is hashed as it is read, not loaded whole, and a read that fails part way counts as
    // no match.
    if (!hash.addData(&file)) return false;
    return expected.compare(QString::fromLatin1(hash.result().toHex()), Qt::CaseInsensitive) == 0;
}

bool CBizUtil::UnZip(const QString& archive, const QString& folder) {
    ZipInterface::CZipWorks* zip = ZipInterface::CZipWorks::CreateInstance();
    const bool unpacked = zip->UnZip(QFile::encodeName(archive).toStdString(),
                                     QFile::encodeName(QFileInfo(folder).absoluteFilePath()).toStdString());
    // The error text is fetched before ReleaseInstance gives the instance up.
    if (!unpacked) qDebug().noquote() << archive + ": " + QString::fromStdString(zip->GetLastErrorText());
    ZipInterface::CZipWorks::ReleaseInstance();
    return unpacked;
}

// Null means the file could not be opened. A damaged document gives a node without tag name, text,
// attributes or children, so callers can tell the two apart.
QSharedPointer<SBizXmlNode> CBizUtil::ReadXmlFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << path + " open failed!";
        return nullptr;
    }
    QDomDocument document;
    QString error;
    int line = 0;
    if (!document.setContent(&file, &error, &line)) {
        // Nothing of a damaged document is taken, not even what parsed before the damage.
        qDebug().noquote() << path + QStringLiteral(": line %1: ").arg(line) + error;
        return XmlNode(QDomElement(), nullptr);
    }
    return XmlNode(document.documentElement(), nullptr);
}

void CBizUtil::AddObserver(BizUtilObserver* observer) {
    ISubject<BizUtilObserver>::AddObserver(observer, 5);
}

void CBizUtil::RemoveObserver(BizUtilObserver* observer) {
    // Without the base class named, this would call itself without end.
    ISubject<BizUtilObserver>::RemoveObserver(observer);
}

}  // namespace BIZHUB

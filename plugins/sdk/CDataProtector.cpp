/*
 * Seals short texts with AES-256-GCM under a random key kept in a file of the user, and opens them
 * again. Protect and Unprotect both get the key through loadKey, which keeps it in memory after
 * the first use; only sealing makes a key file where there is none. The context is authenticated
 * but not stored, so a text opens only with the context it was sealed with. Unprotect tells text
 * that was never sealed from sealed text that it cannot open.
 */
#include "plugins/sdk/CDataProtector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace HalvoPlugin {

namespace {

// AES-256 takes a key of 32 bytes, and 12 and 16 bytes are the usual nonce and the full tag of
// GCM. Changing one of these or the marker makes texts sealed earlier unreadable.
constexpr int keySize = 32;
constexpr int nonceSize = 12;
constexpr int tagSize = 16;
const QByteArray sealMarker = QByteArrayLiteral("ZKLC1");

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// What is wrong with the key file, which must be the user's own plain file of
// the key's size, closed to everyone else; empty when nothing is.
QString keyFileFault(const struct stat& info) {
    if (!S_ISREG(info.st_mode)) return QStringLiteral("is no plain file");
    if (info.st_uid != ::getuid()) return QStringLiteral("belongs to another user");
    // The mask 077 covers all rights of the group and of others, so mode 0600 passes and 0640 is a
    // fault.
    if (info.st_mode & 077)
        return QStringLiteral("is open to other users (mode %1)").arg(info.st_mode & 0777, 4, 8, QLatin1Char('0'));
    if (info.st_size != keySize)
        return QStringLiteral("holds %1 bytes, not %2").arg(qint64(info.st_size)).arg(keySize);
    return QString();
}

bool createKeyFile(const QString& path, QByteArray& key) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    key.resize(keySize);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), keySize) != 1) return false;
    // O_EXCL makes the call fail if anything already has this name, so an existing key is not
    // overwritten. Mode 0600 gives the file the rights that keyFileFault demands later.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    const bool written = ::write(fd, key.constData(), keySize) == keySize;
    ::close(fd);
    // A file that is too short would be found faulty at the next load, so it is removed at once.
    if (!written) QFile::remove(path);
    return written;
}

}  // namespace

CDataProtector::CDataProtector(const QString& keyPath)
    : m_keyPath(keyPath.isEmpty() ? DefaultKeyPath() : keyPath) {}

QString CDataProtector::DefaultKeyPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/kelvarnSoft/logincache.key");
}

bool CDataProtector::loadKey(bool create) {
    // With a key of full length in memory the file is not looked at again.
    if (m_key.size() == keySize) return true;
    struct stat info {};
    // lstat looks at a symbolic link itself and not at its target, so a link is found to be no
    // plain file.
    if (::lstat(QFile::encodeName(m_keyPath).constData(), &info) != 0) {
        if (!create) {
            m_lastError = QStringLiteral("there is no key file %1").arg(m_keyPath);
            return false;
        }
        if (createKeyFile(m_keyPath, m_key)) return true;
        m_lastError = QStringLiteral("the key file %1 cannot be made").arg(m_keyPath);
        return false;
    }
    if (const QString fault = keyFileFault(info); !fault.isEmpty()) return replaceKey(fault);
    QFile file(m_keyPath);
    if (file.open(QIODevice::ReadOnly)) m_key = file.readAll();
    if (m_key.size() == keySize) return true;
    // A partly read key must not stay behind as if it were usable.
    m_key.clear();
    m_lastError = QStringLiteral("the key file %1 cannot be read").arg(m_keyPath);
    return false;
}

// A key file that cannot be trusted or used gives way to a new key.
bool CDataProtector::replaceKey(const QString& fault) {
    const QString unusable = QStringLiteral("the key file %1 %2").arg(m_keyPath, fault);
    // The old file has to go first, because createKeyFile refuses a name that exists.
    if (::unlink(QFile::encodeName(m_keyPath).constData()) != 0 || !createKeyFile(m_keyPath, m_key)) {
        m_key.clear();
        m_lastError = unusable + QStringLiteral(" and cannot be replaced");
        return false;
    }
    // The call succeeds although an error text is set; here the text is a notice that older sealed
    // texts are lost.
    m_lastError = unusable + QStringLiteral(": a new key was made, and what was sealed before no longer opens");
    return true;
}

bool CDataProtector::Protect(const QString& secret, const QString& context, QByteArray& sealed) {
    if (!loadKey(true)) return false;
    const QByteArray plain = secret.toUtf8();
    const QByteArray aad = context.toUtf8();
    // Each sealing draws a new nonce, since GCM loses its protection when a nonce is used twice
    // with one key. The same secret therefore gives a different text each time.
    QByteArray nonce(nonceSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), nonceSize) != 1) return false;
    CipherContext cipher(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // GCM output is as long as its input, so the buffer holds the cipher text with the tag right
    // behind it.
    QByteArray out(plain.size() + tagSize, '\0');
    int length = 0;
    auto* data = reinterpret_cast<unsigned char*>(out.data());
    if (!cipher ||
        EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char*>(m_key.constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) != 1 ||
        EVP_EncryptUpdate(cipher.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char*>(aad.constData()), aad.size()) != 1 ||
        EVP_EncryptUpdate(cipher.get(), data, &length,
                          reinterpret_cast<const unsigned char*>(plain.constData()), plain.size()) != 1 ||
        EVP_EncryptFinal_ex(cipher.get(), data + length, &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, tagSize, data + plain.size()) != 1)
        return false;
    // The layout is marker, nonce, cipher text, tag. A secret of 3 bytes gives 5 + 12 + 3 + 16 =
    // 36 bytes, which is 48 characters in Base64.
    sealed = (sealMarker + nonce + out).toBase64();
    return true;
}

CDataProtector::Opened CDataProtector::Unprotect(const QByteArray& sealedText, const QString& context,
                                                 QString& secret) {
    const QByteArray sealed = QByteArray::fromBase64(sealedText);
    if (!sealed.startsWith(sealMarker)) return Opened::NotSealed;
    // What remains after the fixed parts is the cipher text: 36 bytes leave 3. Zero is valid and
    // means an empty secret, while a negative size means the text was cut short.
    const int cipherSize = sealed.size() - sealMarker.size() - nonceSize - tagSize;
    if (cipherSize < 0 || !loadKey(false)) return Opened::Refused;
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData()) + sealMarker.size();
    const unsigned char* cipherText = nonce + nonceSize;
    // The tag is copied because the call that sets it takes a pointer to writable data.
    QByteArray tag = sealed.right(tagSize);
    const QByteArray aad = context.toUtf8();
    QByteArray plain(cipherSize, '\0');
    int length = 0;
    auto* data = reinterpret_cast<unsigned char*>(plain.data());
    CipherContext cipher(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // The context must go in before the cipher text and the tag before the final step, which is
    // where the tag is checked. A wrong key, another context or a changed byte fails there.
    if (!cipher ||
        EVP_DecryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char*>(m_key.constData()), nonce) != 1 ||
        EVP_DecryptUpdate(cipher.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char*>(aad.constData()), aad.size()) != 1 ||
        EVP_DecryptUpdate(cipher.get(), data, &length, cipherText, cipherSize) != 1 ||
        EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(cipher.get(), data + length, &length) != 1)
        return Opened::Refused;
    // The secret is handed out only after the tag has matched; on a refusal the caller's string
    // stays as it was.
    secret = QString::fromUtf8(plain);
    return Opened::Sealed;
}

}  // namespace HalvoPlugin

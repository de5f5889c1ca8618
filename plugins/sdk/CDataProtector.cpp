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

constexpr int keySize = 32;
constexpr int nonceSize = 12;
constexpr int tagSize = 16;
const QByteArray sealMarker = QByteArrayLiteral("ZKLC1");

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The key file must be the user's own and closed to everyone else.
bool isPrivateKeyFile(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
    return S_ISREG(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0 &&
           info.st_size == keySize;
}

bool createKeyFile(const QString& path, QByteArray& key) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    key.resize(keySize);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), keySize) != 1) return false;
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    const bool written = ::write(fd, key.constData(), keySize) == keySize;
    ::close(fd);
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
    if (m_key.size() == keySize) return true;
    if (!QFileInfo::exists(m_keyPath)) return create && createKeyFile(m_keyPath, m_key);
    if (!isPrivateKeyFile(m_keyPath)) return false;
    QFile file(m_keyPath);
    if (!file.open(QIODevice::ReadOnly)) return false;
    m_key = file.readAll();
    return m_key.size() == keySize;
}

bool CDataProtector::Protect(const QString& secret, const QString& context, QByteArray& sealed) {
    if (!loadKey(true)) return false;
    const QByteArray plain = secret.toUtf8();
    const QByteArray aad = context.toUtf8();
    QByteArray nonce(nonceSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), nonceSize) != 1) return false;
    CipherContext cipher(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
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
    sealed = (sealMarker + nonce + out).toBase64();
    return true;
}

CDataProtector::Opened CDataProtector::Unprotect(const QByteArray& sealedText, const QString& context,
                                                 QString& secret) {
    const QByteArray sealed = QByteArray::fromBase64(sealedText);
    if (!sealed.startsWith(sealMarker)) return Opened::NotSealed;
    const int cipherSize = sealed.size() - sealMarker.size() - nonceSize - tagSize;
    if (cipherSize < 0 || !loadKey(false)) return Opened::Refused;
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData()) + sealMarker.size();
    const unsigned char* cipherText = nonce + nonceSize;
    QByteArray tag = sealed.right(tagSize);
    const QByteArray aad = context.toUtf8();
    QByteArray plain(cipherSize, '\0');
    int length = 0;
    auto* data = reinterpret_cast<unsigned char*>(plain.data());
    CipherContext cipher(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!cipher ||
        EVP_DecryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char*>(m_key.constData()), nonce) != 1 ||
        EVP_DecryptUpdate(cipher.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char*>(aad.constData()), aad.size()) != 1 ||
        EVP_DecryptUpdate(cipher.get(), data, &length, cipherText, cipherSize) != 1 ||
        EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(cipher.get(), data + length, &length) != 1)
        return Opened::Refused;
    secret = QString::fromUtf8(plain);
    return Opened::Sealed;
}

}  // namespace HalvoPlugin

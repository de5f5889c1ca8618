/*
 * Decides whether a downloaded package is the one the update key's owner signed. The file is
 * hashed with SHA-256, the hash goes into a short text together with product id and version, and
 * the Ed25519 signature is checked over that text, so a signature made for another product,
 * version or file does not match. The checks run in order and the first that fails returns its
 * reason.
 */
#include "plugins/sdk/updater/PackageSignature.h"

#include <QCryptographicHash>
#include <QFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

#include "UpdateKey.h"

namespace {

constexpr int ed25519SignatureBytes = 64;

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

// Null when the text is no PEM public key or the key is of another type, so the verification runs
// with Ed25519 alone.
std::unique_ptr<EVP_PKEY, KeyFree> readPublicKey(const QByteArray& pem) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), pem.size()));
    if (!bio) return nullptr;
    std::unique_ptr<EVP_PKEY, KeyFree> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (key && EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) key.reset();
    return key;
}

// The SHA-256 of the file as lower-case hex; empty with the reason when it cannot be read.
QByteArray fileSha256Hex(const QString& path, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("the package cannot be read: ") + file.errorString();
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) {
        error = QStringLiteral("the package cannot be read: ") + file.errorString();
        return {};
    }
    return hash.result().toHex();
}

}  // namespace

// Signer and program must build this text byte for byte alike; a change to its layout makes
// signatures already issued fail.
QByteArray PackageStatement(const QString& productId, const QString& version, const QByteArray& sha256Hex) {
    return "kelvarn-update-package\n" + productId.toUtf8() + '\n' + version.toUtf8() + '\n' + sha256Hex + '\n';
}

QByteArray BuiltInUpdateKey() {
    return QByteArray(builtInUpdateKeyPem).trimmed();
}

QString PackageSignatureProblem(const QString& packagePath, const QString& productId, const QString& version,
                                const QString& signatureBase64, const QByteArray& publicKeyPem) {
    if (signatureBase64.isEmpty()) return QStringLiteral("the package carries no signature");
    // A stray character fails the decoding instead of being skipped. The 64 bytes of a signature
    // are 88 characters of base64 with padding.
    const auto decoded = QByteArray::fromBase64Encoding(signatureBase64.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != ed25519SignatureBytes)
        return QStringLiteral("the package's signature is no Ed25519 signature in base64");
    const auto key = readPublicKey(publicKeyPem.isEmpty() ? BuiltInUpdateKey() : publicKeyPem);
    if (!key) return QStringLiteral("the program holds no Ed25519 update key to check the package with");
    QString error;
    const QByteArray digest = fileSha256Hex(packagePath, error);
    // A digest that was computed has 64 hex characters, so an empty one means the read failed.
    if (digest.isEmpty()) return error;
    const QByteArray statement = PackageStatement(productId, version, digest);
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    const auto* signature = reinterpret_cast<const unsigned char*>(decoded.decoded.constData());
    // No digest is named because Ed25519 hashes the message itself, and for the same reason the
    // statement goes in with one call. Just a result of 1 is a match; 0 and negative results are
    // refused alike.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestVerify(context.get(), signature, std::size_t(decoded.decoded.size()),
                         reinterpret_cast<const unsigned char*>(statement.constData()),
                         std::size_t(statement.size())) != 1)
        return QStringLiteral("the package's signature is not that of version %1 of \"%2\" under the update key")
            .arg(version, productId);
    return {};
}

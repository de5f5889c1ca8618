#pragma once

#include <QByteArray>
#include <QString>

namespace HalvoPlugin {

// Seals secrets so that only the same user on the same machine opens them:
// AES-256-GCM under a random key kept in a file of the user's configuration
// folder that only the user may read (0600), made at the first seal. A key
// file of another size, owner or kind, or open to others, is made anew: what
// was sealed under it no longer opens (LastError says so once). A
// sealed text is the Base64 of a marker, the nonce, the ciphertext and the
// tag; the context (such as the user name a password belongs to) is
// authenticated with it, so a sealed text moved to another context fails.
class CDataProtector {
public:
    // keyPath: the key file; empty for the user's default one.
    explicit CDataProtector(const QString& keyPath = QString());

    // False when the key cannot be made or read.
    bool Protect(const QString& secret, const QString& context, QByteArray& sealed);

    enum class Opened { Sealed, NotSealed, Refused };
    // Sealed: secret holds the opened text. NotSealed: the text carries no
    // seal (an older form the caller may read otherwise). Refused: a seal
    // that does not open here (damaged, moved, or another key).
    Opened Unprotect(const QByteArray& sealed, const QString& context, QString& secret);

    static QString DefaultKeyPath();

    // Why the key was last not loaded, or was made anew; empty otherwise.
    const QString& LastError() const { return m_lastError; }

private:
    bool loadKey(bool create);
    bool replaceKey(const QString& fault);

    QString m_keyPath;
    QByteArray m_key;
    QString m_lastError;
};

}  // namespace HalvoPlugin

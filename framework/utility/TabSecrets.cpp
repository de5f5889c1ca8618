/*
 * Carries a tab's secrets between two processes. The sender splits them off the start argument
 * with TakeTabSecrets and writes the bytes of TabSecretsInput; the receiver calls ReadTabSecrets,
 * which merges them back. The mark left in the argument tells the receiver to read at all.
 */
#include "framework/utility/TabSecrets.h"

#include <poll.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <cerrno>
#include <cstring>

namespace NWUTILITY {

namespace {

bool IsSecretKey(const QString& key) {
    for (const char* secret : kTabSecretKeys)
        if (key == QLatin1String(secret)) return true;
    return false;
}

// Everything up to the end of input; false, with the reason, on a time-out,
// a read error or more than the limit.
bool ReadToEnd(int fd, int timeoutMs, QByteArray& bytes, QString& error) {
    // One deadline covers all rounds, so data arriving in small pieces does not extend the wait.
    const QDeadlineTimer deadline(timeoutMs);
    char buffer[4096];
    for (;;) {
        pollfd wanted{fd, POLLIN, 0};
        const int ready = ::poll(&wanted, 1, int(deadline.remainingTime()));
        // A signal interrupted the wait; the next round goes on with the time that remains.
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            error = QStringLiteral("the session cannot be read: ") + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        if (ready == 0) {
            error = QStringLiteral("the session did not come on standard input within %1 ms").arg(timeoutMs);
            return false;
        }
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = QStringLiteral("the session cannot be read: ") + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        // Zero bytes mean the writer has closed its end, so the sender must close the pipe or the
        // read runs into the time-out.
        if (got == 0) return true;
        bytes.append(buffer, int(got));
        // Exactly 65536 bytes still pass; one more is refused.
        if (bytes.size() > kMaxTabSecretsBytes) {
            error = QStringLiteral("the session on standard input is longer than %1 bytes").arg(kMaxTabSecretsBytes);
            return false;
        }
    }
}

}  // namespace

QJsonObject TakeTabSecrets(QJsonObject& argument) {
    QJsonObject secrets;
    for (const char* key : kTabSecretKeys)
        if (argument.contains(QLatin1String(key))) secrets.insert(QLatin1String(key), argument.take(QLatin1String(key)));
    // Set even when no secret was found, so the receiver then still expects an object, if only
    // "{}".
    argument.insert(QLatin1String(kSecretsOnInputKey), true);
    return secrets;
}

QByteArray TabSecretsInput(const QJsonObject& secrets) { return QJsonDocument(secrets).toJson(QJsonDocument::Compact); }

bool ReadTabSecrets(int fd, int timeoutMs, QJsonObject& argument, QString& error) {
    if (!argument.value(QLatin1String(kSecretsOnInputKey)).toBool()) return true;
    QByteArray bytes;
    if (!ReadToEnd(fd, timeoutMs, bytes, error)) return false;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // Empty input ends here too, as it does not parse.
    if (!document.isObject()) {
        error = QStringLiteral("the session on standard input is no JSON object: ") + parseError.errorString();
        return false;
    }
    const QJsonObject secrets = document.object();
    for (auto item = secrets.begin(); item != secrets.end(); ++item) {
        // Other keys are skipped, so the input cannot replace the rest of the argument.
        if (!IsSecretKey(item.key())) continue;
        if (!item.value().isString()) {
            error = QStringLiteral("the session's \"%1\" is no text").arg(item.key());
            // Secrets met earlier in the loop are already in the argument by now, so after false
            // it may be partly filled.
            return false;
        }
        argument.insert(item.key(), item.value());
    }
    return true;
}

}  // namespace NWUTILITY

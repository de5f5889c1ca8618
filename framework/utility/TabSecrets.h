#pragma once

// An editor tab's session secrets stay off its command line, which every
// local user can read in /proc: the home page writes them to the tab's
// standard input, a pipe only the two processes hold, as one JSON object, and
// the start argument says so under kSecretsOnInputKey. The other keys of the
// argument stay where they are.
#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace NWUTILITY {

// The session's token, the two addresses (they carry the session key), the
// cookies, the IoT token and the tab's one-time key towards the home page.
inline const char* const kTabSecretKeys[] = {"token", "serverAddr", "sdkAddr", "cookies", "iotToken", "tabKey"};
inline const char kSecretsOnInputKey[] = "secretsOnInput";
constexpr int kMaxTabSecretsBytes = 64 * 1024;

// Moves the secret keys of the argument into the object returned, and marks
// the argument as one whose secrets come on standard input.
QJsonObject TakeTabSecrets(QJsonObject& argument);
// The bytes the home writes: the secrets' compact JSON text.
QByteArray TabSecretsInput(const QJsonObject& secrets);

// For an argument so marked, reads the secrets from fd up to its end (within
// timeoutMs, at most kMaxTabSecretsBytes) and puts their texts into the
// argument. False, with the reason, when they do not come or are no JSON
// object of texts; an unmarked argument stays as it is.
bool ReadTabSecrets(int fd, int timeoutMs, QJsonObject& argument, QString& error);

}  // namespace NWUTILITY

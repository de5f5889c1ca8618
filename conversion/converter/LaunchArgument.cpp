/*
 * Turns the converter's command line into launch arguments. The JSON of argument 1 is parsed
 * first; an empty token then makes the code read a second JSON object from standard input and hand
 * it to takeSecrets, and the session name is checked last. Each failure returns false with its
 * reason in error.
 */
#include "conversion/converter/LaunchArgument.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonParseError>

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "conversion/protocol/ConvertProtocol.h"

namespace NWConverter {

namespace {

constexpr int kSecretsWaitMs = 10000;
constexpr int kMaxSecretsBytes = 64 * 1024;

// Standard input up to its end; nothing from a terminal. The client writes
// the secrets and closes the pipe at once, so the wait is bounded for a
// caller that never does.
QByteArray readStandardInput() {
    QByteArray text;
    if (isatty(STDIN_FILENO)) return text;
    QElapsedTimer clock;
    clock.start();
    char buffer[4096];
    // The size is checked before each read, so the text can pass the limit by up to 4095 bytes: at
    // 65535 bytes one more read of 4096 is still made.
    while (text.size() < kMaxSecretsBytes) {
        // One clock covers all reads: after 3000 ms the next poll waits at most 7000, so a slow
        // trickle of bytes cannot stretch the total.
        const int left = kSecretsWaitMs - int(clock.elapsed());
        if (left <= 0) break;
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&input, 1, left);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        text.append(buffer, int(count));
    }
    return text;
}

}  // namespace

bool ReadLaunchArgument(const QStringList& args, ConvertProtocol::ConverterLaunchArgs& launch, QString& error) {
    if (args.size() < 2) {
        error = QStringLiteral("args count less than 2");
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(args.at(1).toUtf8(), &parse);
    if (document.isNull()) {
        error = QStringLiteral("args json parse error ") + parse.errorString();
        return false;
    }
    if (!document.isObject()) {
        error = QStringLiteral("args json is not an object");
        return false;
    }
    // Assigned before the later checks, so launch is changed even when they return false.
    launch = ConvertProtocol::ConverterLaunchArgs::fromObject(document.object());
    if (launch.token.isEmpty()) {
        const QByteArray secrets = readStandardInput().trimmed();
        if (!secrets.isEmpty()) {
            const QJsonDocument secretsDocument = QJsonDocument::fromJson(secrets, &parse);
            // Text that does not parse gives a null document, which is no object either, so one
            // check covers both.
            if (!secretsDocument.isObject()) {
                error = QStringLiteral("secrets on standard input are no JSON object");
                return false;
            }
            launch.takeSecrets(secretsDocument.object());
        }
    }
    if (!ConvertProtocol::isValidSessionName(launch.sessionName)) {
        error = QStringLiteral("invalid session name \"%1\"").arg(launch.sessionName);
        return false;
    }
    return true;
}

}  // namespace NWConverter

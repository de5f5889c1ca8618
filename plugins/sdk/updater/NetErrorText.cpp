/*
 * Rewrites the URL of a failed reply inside its error text to scheme, host, port, an ellipsis and
 * the route.
 */
#include "plugins/sdk/updater/NetErrorText.h"

#include <QNetworkReply>
#include <QUrl>

QString LoggedUrl(const QUrl& url, const QString& route) {
    const QString origin =
        url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
            .toString();
    return origin + QStringLiteral("/…") + route;
}

QString LoggedErrorText(const QNetworkReply& reply, const QString& route) {
    QString text = reply.errorString();
    const QUrl url = reply.url();
    const QString logged = LoggedUrl(url, route);
    // The error text may spell the URL decoded, percent-encoded or without its password, and a
    // replace finds just the exact spelling.
    for (const QString& form : {url.toString(), url.toString(QUrl::FullyEncoded), url.toDisplayString()})
        text.replace(form, logged);
    return text;
}

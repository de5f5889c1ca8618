#pragma once

#include <QString>
#include <QUrl>

class QNetworkReply;

// The error text of a failed reply for the log: the reply's URL in it is cut
// to its origin and the route, so that path keys and query values (tokens)
// stay out of the log.
QString LoggedErrorText(const QNetworkReply& reply, const QString& route);

// The URL text with everything but its origin and the route left out.
QString LoggedUrl(const QUrl& url, const QString& route);

/*
 * Reads a login service's pages as XML and builds the matching form post. A page loses its
 * character entities and then goes through an XPath query: the form page yields one section of
 * markup, from which the hidden fields are picked in a second pass, and a refusal page yields its
 * message. The fields and the password text then make up the body of the login request.
 */
#include "plugins/sdk/CasLoginPages.h"

#include <QAbstractMessageHandler>
#include <QCryptographicHash>
#include <QDebug>
#include <QRegularExpression>
#include <QXmlQuery>

namespace HalvoPlugin {

namespace {

// Keeps the query engine's diagnostics out of the application's log.
class SilentXmlMessages : public QAbstractMessageHandler {
protected:
    void handleMessage(QtMsgType, const QString&, const QUrl&, const QSourceLocation&) override {}
};

// The page as text, its character entities removed (the pages are read as XML).
QString withoutEntities(const QByteArray& page) {
    // HTML names such as &nbsp; are unknown to XML and would end the parse, so "A&nbsp;B" becomes
    // "AB". Numeric ones such as &#160; stay: # is not in the class, and XML can read them.
    static const QRegularExpression entity(QStringLiteral("&[0-9a-zA-Z]+;"));
    return QString::fromUtf8(page).remove(entity);
}

// Evaluates the query on the text; false with the log line of the step that failed.
bool evaluate(const QString& focus, const QString& queryText, QString& result) {
    // Declared before the query, which only keeps a pointer to it, so that it is destroyed after
    // the query.
    SilentXmlMessages messages;
    QXmlQuery query;
    query.setMessageHandler(&messages);
    const bool focused = query.setFocus(focus);
    query.setQuery(queryText);
    if (!focused || !query.isValid()) {
        qWarning() << "query error";
        return false;
    }
    if (!query.evaluateTo(&result)) {
        qWarning() << "evaluateTo error";
        return false;
    }
    return true;
}

// Parses the section's markup afresh for the value of one input. An unreadable section, an invalid
// query or a missing input leaves the text empty, without a log line.
QString fieldOf(const QString& section, const char* name) {
    SilentXmlMessages messages;
    QXmlQuery query;
    query.setMessageHandler(&messages);
    QString value;
    if (query.setFocus(section)) {
        query.setQuery(QStringLiteral("section/input[@name='%1']/@value/string()").arg(QLatin1String(name)));
        if (query.isValid()) query.evaluateTo(&value);
    }
    return value.trimmed();
}

}  // namespace

bool ParseCasLoginForm(const QByteArray& page, CasLoginForm& form) {
    QString section;
    if (!evaluate(
            withoutEntities(page),
            QStringLiteral("html/body[@id='cas']/div[@id='container']/div[@id='content']/div[@id='login']/"
                           "form/section[@class='row btn-row']"),
            section))
        return false;
    // Reached only once the query has run, so a false result leaves the caller's form untouched.
    form.lt = fieldOf(section, "lt");
    form.execution = fieldOf(section, "execution");
    form.eventId = fieldOf(section, "_eventId");
    return true;
}

bool CheckCasLoginResult(const QByteArray& page) {
    QString result;
    return evaluate(withoutEntities(page),
                    QStringLiteral("html/body[@id='cas']/div[@id='msg' and class='success']"), result);
}

QString CasLoginRefusal(const QByteArray& page) {
    QString message;
    if (!evaluate(withoutEntities(page), QStringLiteral("html/body[@id='cas']/div[@id='msg' and @class='errors']/string()"),
                  message))
        return {};
    return message.trimmed();
}

QString LoginPasswordField(const QString& password, bool pwdIsMd5) {
    if (pwdIsMd5) return password;
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
}

// The "-." in the encoding of lt forces escapes that are normally left out: "LT-1.a" goes out as
// "LT%2D1%2Ea".
QByteArray LoginFormBody(const CasLoginForm& form, const QString& userName, const QString& passwordField) {
    return "%5FeventId=" + form.eventId.toUtf8() + "&execution=" + form.execution.toUtf8() +
           "&lt=" + form.lt.toUtf8().toPercentEncoding(QByteArray(), "-.") + "&productId=86" +
           "&submit=%25E7%2599%25BB%25E5%25BD%2595" + "&username=" + userName.toUtf8().toPercentEncoding() +
           "&password=" + passwordField.toUtf8();
}

}  // namespace HalvoPlugin

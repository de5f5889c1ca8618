#pragma once

#include <QByteArray>
#include <QString>

namespace HalvoPlugin {

// The hidden fields of the login service's form page.
struct CasLoginForm {
    QString lt;
    QString execution;
    QString eventId;
};

// Reads the form's fields from the login page. False, with "query error" or
// "evaluateTo error" in the log, when the page's form section cannot be read;
// a field the section lacks stays empty.
bool ParseCasLoginForm(const QByteArray& page, CasLoginForm& form);

// True when the page of the form's answer can be read (what it says is not
// examined: the next request shows whether the login was accepted).
bool CheckCasLoginResult(const QByteArray& page);
// The service's own reason on a page that refuses the login (its "msg" block of class "errors"); empty
// when the page says no such thing.
QString CasLoginRefusal(const QByteArray& page);

// The password as the form sends it: its lower-case MD5 hex unless it is the digest already.
QString LoginPasswordField(const QString& password, bool pwdIsMd5);

// The form body of the login POST.
QByteArray LoginFormBody(const CasLoginForm& form, const QString& userName, const QString& passwordField);

}  // namespace HalvoPlugin

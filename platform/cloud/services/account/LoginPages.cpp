/*
 * Builds the login service's three small pages by joining fixed markup with at most one inserted
 * text. The form posts the ticket back as the hidden field lt, which LoginService::submit redeems;
 * the two result pages differ in the class of the msg element, success or errors.
 */
#include "platform/cloud/services/account/LoginPages.h"

namespace LocalCloud {

std::string LoginFormPage(const std::string& ticket)
{
    return "<html><head><title>login</title></head><body id=\"cas\"><div id=\"container\"><div id=\"content\">"
           "<div id=\"login\"><form method=\"post\" action=\"login\"><section class=\"row btn-row\">"
           "<input type=\"hidden\" name=\"lt\" value=\"" +
           ticket +
           "\"/><input type=\"hidden\" name=\"execution\" value=\"e1s1\"/>"
           "<input type=\"hidden\" name=\"_eventId\" value=\"submit\"/><input type=\"submit\" name=\"submit\"/>"
           "</section></form></div></div></div></body></html>";
}

std::string LoginAcceptedPage()
{
    return "<html><body id=\"cas\"><div id=\"msg\" class=\"success\">ok</div></body></html>";
}

std::string LoginRefusedPage(const std::string& message)
{
    return "<html><body id=\"cas\"><div id=\"msg\" class=\"errors\">" + message + "</div></body></html>";
}

} // namespace LocalCloud

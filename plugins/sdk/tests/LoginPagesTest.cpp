// The login service's pages as the login reads them, and the form it posts.
#include <gtest/gtest.h>

#include "plugins/sdk/CasLoginPages.h"
#include "testing/qt/QtMessageCapture.h"

using namespace HalvoPlugin;

namespace {

// Puts a section at the depth where the login form has it. The title holds &nbsp;, which plain XML
// does not define, so each page built here can be read only once entities are taken out.
QByteArray formPage(const QByteArray& section) {
    return "<html><head><title>login&nbsp;page</title></head><body id=\"cas\"><div id=\"container\">"
           "<div id=\"content\"><div id=\"login\"><form method=\"post\" action=\"login\">" +
           section + "</form></div></div></div></body></html>";
}

TEST(LoginPages, FormFieldsComeFromTheFormSectionWithEntitiesRemoved) {
    // The read flag tells whether the page could be parsed, not whether it had the fields: a page
    // without the section is read and leaves them empty. In the first case the blanks and the
    // &amp; around the ticket are dropped.
    const struct {
        const char* name;
        QByteArray page;
        bool read;
        const char* lt;
        const char* execution;
        const char* eventId;
    } cases[] = {
        {"whole form",
         formPage(
             "<section class=\"row btn-row\"><input type=\"hidden\" name=\"lt\" value=\" LT-1.a&amp; \"/>"
             "<input type=\"hidden\" name=\"execution\" value=\"e1s1\"/>"
             "<input type=\"hidden\" name=\"_eventId\" value=\"submit\"/></section>"),
         true, "LT-1.a", "e1s1", "submit"},
        {"section without inputs", formPage("<section class=\"row btn-row\"/>"), true, "", "", ""},
        {"no such section", formPage("<section class=\"other\"><input name=\"lt\" value=\"x\"/></section>"),
         true, "", "", ""},
        {"no XML", "<html><body id=cas><p>broken</body>", false, "", "", ""},
        {"empty page", "", false, "", "", ""},
    };
    for (const auto& c : cases) {
        QtMessageCapture log;
        CasLoginForm form;
        EXPECT_EQ(ParseCasLoginForm(c.page, form), c.read) << c.name;
        EXPECT_EQ(form.lt, c.lt) << c.name;
        EXPECT_EQ(form.execution, c.execution) << c.name;
        EXPECT_EQ(form.eventId, c.eventId) << c.name;
        EXPECT_EQ(log.count("query error"), c.read ? 0 : 1) << c.name;
    }
}

TEST(LoginPages, AnyReadableResultPageIsAccepted) {
    EXPECT_TRUE(
        CheckCasLoginResult(R"(<html><body id="cas"><div id="msg" class="success">ok</div></body></html>)"));
    // A page that reports errors passes as well, so true means only that the page could be read
    // and not that the login succeeded.
    EXPECT_TRUE(
        CheckCasLoginResult(R"(<html><body id="cas"><div id="msg" class="errors">no</div></body></html>)"));
    QtMessageCapture log;
    EXPECT_FALSE(CheckCasLoginResult("<html><body>"));
    EXPECT_EQ(log.count("query error"), 1);
}

TEST(LoginPages, TheFormCarriesTheEncodedFieldsAndTheDigestOfThePassword) {
    EXPECT_EQ(LoginPasswordField("demo123", false), "629ecde99b6124eda55916d7ee4a0ae8");
    // With true the text is a digest already and goes through unchanged; hashing it again would
    // give a password the service does not know.
    EXPECT_EQ(LoginPasswordField("629ecde99b6124eda55916d7ee4a0ae8", true),
              "629ecde99b6124eda55916d7ee4a0ae8");
    const CasLoginForm form{"LT-7.x_y", "e1s1", "submit"};
    // The ticket has its dash and dot encoded while the user name keeps them. The submit value is
    // encoded twice, so %E7 becomes %25E7. The password goes in as given, so the caller must have
    // made the digest.
    EXPECT_EQ(LoginFormBody(form, "a-b.c_d~ Zoë", "pw"),
              "%5FeventId=submit&execution=e1s1&lt=LT%2D7%2Ex_y&productId=86"
              "&submit=%25E7%2599%25BB%25E5%25BD%2595&username=a-b.c_d~%20Zo%C3%AB&password=pw");
}

}  // namespace

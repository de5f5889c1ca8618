// The update service's version reply: its change log with line feeds as HTML
// line breaks, in work linear in its length.
#include <gtest/gtest.h>

#include <QJsonObject>

#include "plugins/sdk/updater/UpdateVersion.h"
#include "testing/WorkGrowth.h"

namespace {

TEST(UpdateVersion, TheChangeLogsLineFeedsBecomeLineBreaks) {
    const struct {
        const char* remarks;
        const char* changeLog;
    } cases[] = {{"", ""}, {"faster", "faster"}, {"\n", "<br/>"}, {"a\nb\n\nc", "a<br/>b<br/><br/>c"},
                 {"\r\n更新", "\r<br/>更新"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remarks);
        UpdateVersion version;
        const QJsonObject reply{{"code", 200}, {"data", QJsonObject{{"pVersion", "9.0.0"}, {"remarks", c.remarks}}}};
        ASSERT_TRUE(ReadUpdateVersion(reply, version));
        EXPECT_EQ(version.changeLog, QString::fromUtf8(c.changeLog));
    }
}

// A reply of megabytes of line feeds took seconds as QString::replace moves the
// text's rest again for every thousand of them.
TEST(UpdateVersion, AChangeLogOfManyLinesConvertsInLinearWork) {
    constexpr int small = 250000, large = 2000000;
    const QString remarks[] = {QStringLiteral("x\n").repeated(small), QStringLiteral("x\n").repeated(large)};
    const double growth = workGrowth(
        [&](int lines) { ASSERT_EQ(LineBreaksAsHtml(remarks[lines == large]).size(), lines * 6); }, small, large);
    EXPECT_LT(growth, 24.0) << "8 times the lines: linear work about 8 times, quadratic 64 (CPU time)";
}

}  // namespace

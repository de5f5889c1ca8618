/*
 * Tests the HTML log writer by itself and then the process-wide message handler that initLog
 * installs. The writer tests pass in their own times, so file names and contents can be compared
 * in full, and most run both with the file kept open and with it opened for each message. The
 * InitLog tests use the real clock and Qt's global handler, so they search the log for parts of
 * lines and take the handler out again afterwards.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "framework/utility/HtmlLogWriter.h"
#include "framework/utility/Logger.h"
#include "testing/TempDir.h"
#include "testing/qt/QtTestApp.h"

using namespace Logger;

namespace {

QDateTime at(int hour, int minute, int second = 0) { return QDateTime(QDate(2021, 5, 10), QTime(hour, minute, second)); }

// What each log file must start with, once.
std::string header() { return HtmlLogWriter::header().toStdString() + "\r\n"; }

// The parameter is the writer's second argument: true keeps the file open between messages.
class LogWriter : public ::testing::TestWithParam<bool> {
protected:
    QString folder() const { return QString::fromStdString(dir.path().string()); }
    TempDir dir{"htmllog"};
};

TEST_P(LogWriter, WritesHourlyFilesWithOneHeaderEach) {
    {
        // The inner scope ends this writer before the next one opens the same folder, as a restart
        // would. 14:05 and 14:59:59 share a file, and 15:00 starts the next.
        HtmlLogWriter writer(folder(), GetParam());
        EXPECT_TRUE(writer.write(QtDebugMsg, "first", at(14, 5)));
        EXPECT_TRUE(writer.write(QtWarningMsg, "second", at(14, 59, 59)));
        EXPECT_TRUE(writer.write(QtInfoMsg, "next hour", at(15, 0)));
    }
    // A restart within the hour appends without a second header.
    HtmlLogWriter restarted(folder(), GetParam());
    EXPECT_TRUE(restarted.write(QtCriticalMsg, "after restart", at(15, 30)));
    EXPECT_EQ(dir.files(), std::vector<std::string>({"2021-05-10_14_log.html", "2021-05-10_15_log.html"}));
    EXPECT_EQ(dir.read("2021-05-10_14_log.html"),
              header() + "<div class=\"d\">2021-05-10 14:05:00 first</div>\r\n"
                         "<div class=\"w\">2021-05-10 14:59:59 second</div>\r\n");
    EXPECT_EQ(dir.read("2021-05-10_15_log.html"),
              header() + "<div class=\"i\">2021-05-10 15:00:00 next hour</div>\r\n"
                         "<div class=\"c\">2021-05-10 15:30:00 after restart</div>\r\n");
}

TEST_P(LogWriter, EscapesMarkupInMessages) {
    HtmlLogWriter writer(folder(), GetParam());
    writer.write(QtFatalMsg, "<script>alert(\"x\")</script> & 日志", at(9, 0));
    EXPECT_EQ(dir.read("2021-05-10_09_log.html"),
              header() + "<div class=\"f\">2021-05-10 09:00:00 &lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; "
                         "&amp; 日志</div>\r\n");
}

TEST_P(LogWriter, AFolderThatCannotBeWrittenFailsWithTheReason) {
    // The writer does not create folders, so the write fails and the error names the file it
    // wanted.
    HtmlLogWriter writer(folder() + "/missing/deeper", GetParam());
    EXPECT_FALSE(writer.write(QtDebugMsg, "lost", at(9, 0)));
    EXPECT_TRUE(writer.lastError().contains("2021-05-10_09_log.html"));
    // A failure does not stick: the same writer works once its folder exists.
    writer.setFolder(folder());
    EXPECT_TRUE(writer.write(QtDebugMsg, "kept", at(9, 0)));
}

INSTANTIATE_TEST_SUITE_P(BothHandlers, LogWriter, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "KeptOpen" : "PerMessage"; });

TEST(LogWriterKeptOpen, WritesWhatThePerMessageWriterWritesPastTheReopenMark) {
    TempDir perMessageDir("perMessage");
    TempDir keptOpenDir("keptOpen");
    HtmlLogWriter perMessage(QString::fromStdString(perMessageDir.path().string()), false);
    HtmlLogWriter keptOpen(QString::fromStdString(keptOpenDir.path().string()), true);
    // The minute runs from 0 to 39, so all messages fall into one hourly file, and the growing
    // padding makes each line a different length.
    for (int i = 0; i < 40; ++i) {
        const QString message = QString("message %1 ").arg(i) + QString(i, QChar('x'));
        perMessage.write(QtDebugMsg, message, at(8, i));
        keptOpen.write(QtDebugMsg, message, at(8, i));
        // The kept file is on disk after every message.
        EXPECT_EQ(keptOpenDir.read("2021-05-10_08_log.html"), perMessageDir.read("2021-05-10_08_log.html"));
    }
}

// Other threads log past the reopen mark, so each of their messages closes and reopens the file, while
// the writer's own thread runs its events: every message is in the file once.
TEST(LogWriterKeptOpen, MessagesOfOtherThreadsArriveOnceEachWhileItsOwnThreadRunsEvents) {
    qtTestApp();
    TempDir dir("threads");
    HtmlLogWriter writer(QString::fromStdString(dir.path().string()), true);
    constexpr int kThreads = 4;
    constexpr int kMessages = 150;
    // Each thread counts itself out as its last step, which lets the main thread run events until
    // all are done without blocking in join().
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kMessages; ++i)
                writer.write(QtDebugMsg, QString("thread %1 message %2 ").arg(t).arg(i) + QString(40, QChar('x')),
                             at(8, 0));
            --running;
        });
    while (running > 0) QCoreApplication::processEvents();
    // Needed even though the count is 0: destroying a thread that was not joined ends the program.
    for (std::thread& thread : threads) thread.join();
    // Runs what the last messages may still have queued before the file is read.
    QCoreApplication::processEvents();
    const std::string text = dir.read("2021-05-10_08_log.html");
    // A search limited to position 0, that is, a test that the text starts with the header.
    EXPECT_EQ(text.rfind(header(), 0), 0u);
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kMessages; ++i) {
            // The trailing space matters: without it "message 1" would also be found in "message
            // 15" and count as a duplicate.
            const std::string entry = QString("<div class=\"d\">2021-05-10 08:00:00 thread %1 message %2 ")
                                          .arg(t)
                                          .arg(i)
                                          .toStdString();
            const size_t first = text.find(entry);
            ASSERT_NE(first, std::string::npos) << entry;
            // Searching on from just after the first hit finds a second copy, if there is one.
            EXPECT_EQ(text.find(entry, first + 1), std::string::npos) << entry;
        }
}

// The process-wide handlers: initLog installs one and routes every message.
class InitLog : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qtTestApp(); }
    // The handler is global to the process; left installed, it would send the messages of later
    // tests to this test's folder.
    void TearDown() override { qInstallMessageHandler(nullptr); }
    QString relative(const TempDir& dir, const std::string& sub) const {
        // initLog is given its folder relative to the program's own directory, so the temporary
        // path is converted, with ".." steps where needed.
        return QDir(QCoreApplication::applicationDirPath()).relativeFilePath(QString::fromStdString(dir.file(sub)));
    }
    static std::string currentFile() {
        // Without an AM/PM mark, hh is the 24-hour clock. The name follows the time of the call,
        // so ask for it right after logging.
        return QDateTime::currentDateTime().toString("yyyy-MM-dd_hh").toStdString() + "_log.html";
    }
};

TEST_F(InitLog, PrunesTheOldestFilesAndLogsEveryMessage) {
    for (bool keepOpen : {false, true}) {
        SCOPED_TRACE(keepOpen);
        TempDir dir("initlog");
        // The number is padded to four digits so that name order equals age order. Of 1030 files
        // with 1024 allowed, the six from 0000 to 0005 go and 0006 becomes the oldest.
        for (int i = 0; i < 1030; ++i) dir.write(QString("logs/2020-01-01_%1_log.html").arg(i, 4, 10, QChar('0')).toStdString(), "");
        initLog(relative(dir, "logs"), 1024, keepOpen);
        std::vector<std::string> left = dir.files("logs");
        // Counted before the first message, so the current hour's file is not among them.
        ASSERT_EQ(left.size(), 1024u);
        EXPECT_EQ(left.front(), "2020-01-01_0006_log.html");
        qInfo() << "info line";
        qCritical("critical <b>");
        const std::string log = dir.read("logs/" + currentFile());
        EXPECT_NE(log.find("<div class=\"i\">"), std::string::npos);
        EXPECT_NE(log.find("info line</div>"), std::string::npos);
        EXPECT_NE(log.find("critical &lt;b&gt;</div>"), std::string::npos);
        // Each pass has its own folder, so the handler must go before that folder does; TearDown
        // would be too late for the first pass.
        qInstallMessageHandler(nullptr);
    }
}

TEST_F(InitLog, LinesNameTheirSourceWhileOneIsSet) {
    TempDir dir("initlog");
    initLog(relative(dir, "logs"), 10, false);
    // The source stays set for all later messages until it is replaced; an empty one removes the
    // prefix.
    setSource("Project A");
    qInfo() << "named line";
    setSource("");
    qInfo() << "plain line";
    const std::string log = dir.read("logs/" + currentFile());
    EXPECT_NE(log.find("[Project A] named line</div>"), std::string::npos) << log;
    EXPECT_NE(log.find(" plain line</div>"), std::string::npos) << log;
    EXPECT_EQ(log.find("] plain line"), std::string::npos);
}

TEST_F(InitLog, CreatesAMissingFolder) {
    TempDir dir("initlog");
    // Both levels are missing, and initLog creates them.
    initLog(relative(dir, "new/log"), 10, true);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "new/log"));
}

// Standard error of this process while it lives.
class StderrCapture {
public:
    // Redirects the descriptor itself, so it catches output however it is written. Text buffered
    // earlier is flushed first, or it would land in the file.
    explicit StderrCapture(const std::string& file) {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDERR_FILENO);
        // Descriptor 2 now refers to the file as well, so this one is no longer needed.
        close(fd);
    }
    ~StderrCapture() {
        // Flushed while the file is still in place; later, the buffered text would go to the real
        // standard error.
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }

private:
    int saved_;
};

TEST_F(InitLog, AnUnwritableFolderIsReportedOnceAndTheProgramGoesOn) {
    TempDir dir("initlog");
    // A plain file in the folder's place makes creation fail for any user, whereas permission bits
    // would not stop root.
    dir.write("occupied", "a file where the folder should be");
    {
        StderrCapture capture(dir.file("stderr.txt"));
        initLog(relative(dir, "occupied"), 10, false);
        qWarning("one");
        qWarning("two");
        // Taken out while the capture is alive, so nothing logged later reaches the handler.
        qInstallMessageHandler(nullptr);
    }
    const std::string reported = dir.read("stderr.txt");
    // Two warnings but one line: the failure is reported the first time only. The capture has
    // ended by now, so the file is complete.
    EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << reported;
    EXPECT_NE(reported.find("cannot write the log file"), std::string::npos);
}

}  // namespace

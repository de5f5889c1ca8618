/*
 * Runs the converter program as a separate process and checks how it ends when a launch goes
 * wrong. Each test starts it with chosen arguments, waits for it to exit and then compares the
 * exit code, the log and the output streams. In these cases exit code 1 goes with a refused launch
 * argument or service address, 2 with an unknown option and 0 with the help text.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include <string>
#include <vector>

#include "testing/conversion/ConverterPeer.h"
#include "testing/conversion/ConverterProgram.h"
#include "testing/qt/QtTestApp.h"

namespace {

struct Refusal
{
    std::string name;
    QStringList arguments;
    QByteArray input;
    QString logLine;
};

}  // namespace

TEST(ConverterStart, RefusesABadLaunchArgumentWithTheReason) {
    qtTestApp();
    const std::vector<Refusal> cases = {
        {"no argument", {}, {}, "args count less than 2"},
        {"no JSON", {"{token:"}, {}, "args json parse error "},
        {"JSON but no object", {"[1,2]"}, {}, "args json is not an object"},
        {"no session name", {launchArgument("")}, {}, "invalid session name"},
        {"a session name that is a path", {launchArgument("/tmp/zk-socket")}, {}, "invalid session name"},
        {"a session name leaving its folder", {launchArgument("../x")}, {}, "invalid session name"},
        {"secrets that are no object", {launchArgument("s")}, "[\"tok\"]", "secrets on standard input"},
    };
    for (const Refusal& test : cases) {
        ConverterProgram converter(ZK_VXMCONVERTER);
        converter.start(test.arguments, test.input);
        // The exit code and streams mean something only after the process has ended. A failed
        // ASSERT leaves the whole test, so the remaining cases are then not run.
        ASSERT_TRUE(converter.waitForExit(30000)) << test.name;
        EXPECT_EQ(converter.process().exitCode(), 1) << test.name;
        EXPECT_TRUE(converter.logText().contains(test.logLine)) << test.name;
        EXPECT_TRUE(QString::fromUtf8(converter.process().readAllStandardError()).contains(test.logLine)) << test.name;
        // Qt takes a server name holding "/" as a socket path, so a file here would show that the
        // name was used before it was checked.
        EXPECT_FALSE(QFileInfo::exists("/tmp/zk-socket")) << test.name;
    }
}

TEST(ConverterStart, PrintsItsUsageAndRefusesOptions) {
    qtTestApp();
    ConverterProgram converter(ZK_VXMCONVERTER);
    converter.start({"--help"});
    ASSERT_TRUE(converter.waitForExit(30000));
    EXPECT_EQ(converter.process().exitCode(), 0);
    EXPECT_TRUE(converter.process().readAllStandardOutput().startsWith("usage: VXMConverter"));

    for (const QString option : {"--version", "--bogus", "-x"}) {
        ConverterProgram refusing(ZK_VXMCONVERTER);
        refusing.start({option});
        ASSERT_TRUE(refusing.waitForExit(30000)) << option.toStdString();
        EXPECT_EQ(refusing.process().exitCode(), 2) << option.toStdString();
        const QString err = QString::fromUtf8(refusing.process().readAllStandardError());
        EXPECT_TRUE(err.startsWith("VXMConverter: unknown option " + option + "\nusage: VXMConverter"))
            << err.toStdString();
        // An option taken for the launch argument would fail as JSON, as "{token:" does in the
        // first test.
        EXPECT_FALSE(err.contains("json")) << err.toStdString();
    }
}

TEST(ConverterStart, AServiceAddressTheDatabaseRefusesEndsIt) {
    qtTestApp();
    ConverterProgram converter(ZK_VXMCONVERTER);
    // The session name is valid here, so the launch gets past the argument checks and the ftp
    // address is what ends it.
    converter.start({launchArgument(freshSessionName(), "ftp://example")});
    ASSERT_TRUE(converter.waitForExit(30000));
    EXPECT_EQ(converter.process().exitCode(), 1);
    EXPECT_TRUE(converter.logText().contains("InitProjMgr failed"));
}

TEST(ConverterStart, LogLinesNameTheirSourceLine) {
    qtTestApp();
    ConverterProgram converter(ZK_VXMCONVERTER);
    converter.start({});
    ASSERT_TRUE(converter.waitForExit(30000));
    const QString log = converter.logText();
    // The pattern accepts any line number, so edits that move code within App.cpp do not break the
    // test.
    EXPECT_TRUE(log.contains(QRegularExpression("App\\.cpp:\\d+ App construct")));
    EXPECT_TRUE(log.contains(QRegularExpression("App\\.cpp:\\d+ App destruct")));
}

// The plug-in's cookies are one set for the requests of every thread: a task
// of the home page asks the service with the session's sign-in, and what the
// service sets there is what the window's next request carries.
#include <gtest/gtest.h>

#include <QNetworkCookie>
#include <QUrl>

#include <atomic>
#include <thread>

#include "plugins/sdk/SdkHttp.h"
#include "plugins/sdk/tests/SdkTestSupport.h"
#include "testing/qt/QtTestApp.h"
#include "testing/qt/ScriptedHttpServer.h"

using namespace HalvoPlugin;

namespace {

QNetworkCookie cookie(const QByteArray& name, const QByteArray& value, const QString& host) {
    QNetworkCookie made(name, value);
    made.setDomain(host);
    made.setPath("/");
    return made;
}

TEST(SharedCookies, ARequestOfAnotherThreadCarriesAndSetsTheSharedCookies) {
    qtTestApp();
    forgetCookies();
    ScriptedHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.setResponse(
        "HTTP/1.1 200 OK\r\nSet-Cookie: TASK=2; Path=/\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
    const QString host = QUrl(server.url()).host();
    SetAllCookies({cookie("LC_SID", "s1", host)});

    // Each thread's request, asked while the server's thread (this one) serves.
    for (int round = 0; round < 2; ++round) {
        std::atomic<bool> done{false};
        bool answered = false;
        std::thread task([&] {
            answered = HttpGet(server.url(), "/org/tree", nullptr, AcceptAnyBody);
            done = true;
        });
        const bool ended = waitUntil([&] { return done.load(); });
        task.join();
        ASSERT_TRUE(ended);
        EXPECT_TRUE(answered);
    }
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].header("Cookie"), "LC_SID=s1");
    EXPECT_EQ(server.requests()[1].header("Cookie"), "LC_SID=s1; TASK=2")
        << "a second thread has the cookie the first one was given";

    // The window's thread sees the cookie a task was given and sends it on.
    QStringList names;
    for (const QNetworkCookie& each : AllCookies()) names << QString::fromUtf8(each.name());
    names.sort();
    EXPECT_EQ(names, (QStringList{"LC_SID", "TASK"}));
    ASSERT_TRUE(HttpGet(server.url(), "/org/tree", nullptr, AcceptAnyBody));
    EXPECT_EQ(server.requests().last().header("Cookie"), "LC_SID=s1; TASK=2");
    forgetCookies();
}

}  // namespace

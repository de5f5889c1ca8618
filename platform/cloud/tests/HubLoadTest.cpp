/*
 * Puts the hub under sustained load and checks delivery, order and memory use together. Worker
 * threads publish numbered messages and insert rows over HTTP, while the main thread owns the web
 * sockets and collects what arrives. The sockets must be connected before the workers start, since
 * each publication is expected to reach exactly one receiver. During the run the main thread also
 * samples the service's resident memory; afterwards it joins the workers, waits for late messages
 * and compares the counts.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/cloud/tests/CloudTestSupport.h"
#include "testing/qt/QtTestApp.h"

using namespace LocalCloud::testing;

namespace {

constexpr int clients = 20;
constexpr auto duration = std::chrono::seconds(30);

// Resident memory of a process in KiB, 0 when unknown.
long residentKiB(pid_t pid)
{
    // The kernel's status file has a line such as "VmRSS:   51200 kB". The prefix is 6 characters
    // long, and stol skips the blanks and stops before the unit. A process that has ended has no
    // such file, so the loop finds nothing.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

class HubLoad : public CloudTest
{
protected:
    // The sanitizer's quarantine of freed memory would read as growth.
    static void SetUpTestSuite()
    {
        // Runs before the first fixture object is made, so a process the fixture starts inherits
        // the setting. Options already set are kept and the new one is added behind them.
        const char* options = std::getenv("ASAN_OPTIONS");
        ::setenv("ASAN_OPTIONS", (std::string(options ? options : "") + ":quarantine_size_mb=4").c_str(), 1);
    }
};

// Twenty sockets, each on its own channel, and twenty HTTP clients, each
// publishing numbered objects to one channel and writing rows in between:
// every object reaches its socket once and in order, no request fails, and
// the service's memory stays level.
TEST_F(HubLoad, TwentySocketsAndTwentyClientsForThirtySeconds)
{
    // The sockets need a Qt application and deliver their messages through its event loop, so this
    // comes first.
    qtTestApp();
    std::vector<std::unique_ptr<QWebSocket>> sockets;
    std::vector<std::vector<int>> received(clients);
    std::vector<int> misordered(clients, 0);
    for (int i = 0; i < clients; ++i) {
        sockets.push_back(std::make_unique<QWebSocket>());
        // The index is captured by value, because the loop variable is gone when messages arrive.
        // Messages without "seq" are not counted.
        QObject::connect(sockets.back().get(), &QWebSocket::textMessageReceived, [&, i](const QString& text) {
            const auto message = QJsonDocument::fromJson(text.toUtf8()).object();
            if (message.contains("seq"))
                received[i].push_back(message["seq"].toInt());
        });
        sockets.back()->open(QUrl(QString::fromStdString(server_.HubUrl() + "/socket/c" + std::to_string(i) +
                                                         "?access_token=" + demoToken)));
    }
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& socket : sockets)
                if (socket->state() != QAbstractSocket::ConnectedState)
                    return false;
            return true;
        },
        10000));

    // Each worker touches only the elements at its own index, so these need no lock; the main
    // thread reads them after the join.
    std::vector<int> published(clients, 0);
    std::vector<int> failures(clients, 0);
    std::atomic<int> running{clients};
    std::vector<std::thread> threads;
    const auto end = std::chrono::steady_clock::now() + duration;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] {
            const std::string channel = "c" + std::to_string(i);
            while (std::chrono::steady_clock::now() < end) {
                // The number is the count of successes so far and moves on only after a success. A
                // channel with 3 publications has thus sent 0, 1 and 2, and the receiver can check
                // order by position.
                const auto reply = server_.Send("POST", "/hub/publish/" + channel,
                                                R"({"seq":)" + std::to_string(published[i]) + "}",
                                                "access_token: " + std::string(demoToken) + "\r\n");
                const auto body = JsonOf(reply);
                if (reply.status == 200 && codeOf(body) == 200 && body.at("data").at("delivered").as_integer() == 1)
                    ++published[i];
                else
                    ++failures[i];
                const auto row = server_.Send(
                    "POST", std::string(service) + "/bp/component/batchInsert?access_token=" + demoToken,
                    R"([{"id":")" + channel + "-" + std::to_string(published[i]) + R"(","projectId":"load"}])");
                if (row.status != 200 || codeOf(JsonOf(row)) != 200)
                    ++failures[i];
            }
            // The last act of a worker; the main thread stops sampling once this reaches 0.
            --running;
        });

    long warm = 0;
    long highest = 0;
    const auto started = std::chrono::steady_clock::now();
    waitUntil(
        [&] {
            const long now = residentKiB(server_.Pid());
            // The baseline is taken once, after 5 s of load, so that memory the service claims
            // while warming up does not count as growth.
            if (warm == 0 && std::chrono::steady_clock::now() - started > std::chrono::seconds(5))
                warm = now;
            highest = std::max(highest, now);
            return running == 0;
        },
        60000);
    for (auto& thread : threads)
        thread.join();
    const long last = residentKiB(server_.Pid());
    int total = 0;
    for (int i = 0; i < clients; ++i)
        total += published[i];
    // A publication can be confirmed before its message has been read here, so the sockets get up
    // to 20 s to catch up.
    ASSERT_TRUE(waitUntil(
        [&] {
            for (int i = 0; i < clients; ++i)
                if (static_cast<int>(received[i].size()) < published[i])
                    return false;
            return true;
        },
        20000));
    std::printf("hub load: %d publications and as many row writes in 30 s; service memory %ld KiB after 5 s, "
                "%ld KiB at most, %ld KiB at the end\n",
                total, warm, highest, last);
    for (int i = 0; i < clients; ++i) {
        EXPECT_EQ(failures[i], 0) << i;
        // Equality also catches duplicates, which the wait above lets through, and it keeps the
        // index in the next loop within bounds.
        ASSERT_EQ(static_cast<int>(received[i].size()), published[i]) << i;
        for (int k = 0; k < published[i]; ++k)
            if (received[i][k] != k)
                ++misordered[i];
        EXPECT_EQ(misordered[i], 0) << i;
    }
    EXPECT_GT(total, clients);
    // The margin is 65536 KiB, or 64 MiB, between the baseline and the end; the peak is only
    // printed.
    EXPECT_LT(last - warm, 64 * 1024) << "service memory grew from " << warm << " to " << last << " KiB";
}

} // namespace

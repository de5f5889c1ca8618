#pragma once

// nginx in the foreground with one worker and no access log, serving a folder
// on a free loopback port: the peer of the local service's benchmarks.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/cloud/testing/HttpExchange.h"
#include "platform/os/ChildProcess.h"
#include "platform/os/LoopbackPort.h"

namespace LocalCloud::testing {

class NginxServer
{
public:
    // `directives` go into the http block as they stand (e.g. "sendfile on;").
    NginxServer(const std::filesystem::path& prefix, const std::filesystem::path& root,
                const std::string& directives = "")
        : port_(zkos::FreeLoopbackPort())
    {
        std::filesystem::create_directories(prefix / "logs");
        std::ofstream(prefix / "nginx.conf")
            << "worker_processes 1;\nerror_log " << (prefix / "logs/error.log").string() << ";\npid "
            << (prefix / "nginx.pid").string() << ";\nevents { worker_connections 64; }\n"
            << "http { access_log off; keepalive_requests 100000; " << directives << "\n"
            << "  client_body_temp_path " << prefix.string() << "; proxy_temp_path " << prefix.string()
            << "; fastcgi_temp_path " << prefix.string() << "; uwsgi_temp_path " << prefix.string()
            << "; scgi_temp_path " << prefix.string() << ";\n"
            << "  server { listen 127.0.0.1:" << port_ << "; root " << root.string() << "; } }\n";
        zkos::ChildProcess::Options options;
        options.argv = {"nginx", "-p", prefix.string(), "-c", (prefix / "nginx.conf").string(), "-g", "daemon off;"};
        options.searchPath = true;
        if (!child_.Start(options, error_))
            return;
        for (int attempt = 0; attempt < 500 && !RawConnection(port_).Connected(); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    int Port() const { return port_; }
    const std::string& Error() const { return error_; }

private:
    int port_;
    std::string error_;
    zkos::ChildProcess child_;
};

} // namespace LocalCloud::testing

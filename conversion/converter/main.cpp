// VXMConverter: runs one model conversion for the conversion client and ends.
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "conversion/converter/App.h"

namespace {

const char* const kUsage =
    "usage: VXMConverter '<launch argument>'\n"
    "Runs one model conversion for the conversion client and ends. The launch argument is one JSON\n"
    "object: {\"sessionName\": name of the local server to open, \"serverAddr\": address of the cloud\n"
    "service, \"token\": access token, \"cookies\": cookie text}. With an empty token, the token and\n"
    "the cookies are read from standard input as a JSON object with those two members.\n";

}  // namespace

int main(int argc, char** argv) {
    // Before anything else, so that a parent that ends during the start is noticed.
    const pid_t startedBy = getppid();
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc >= 2 && argv[1][0] == '-') {
        std::fprintf(stderr, "VXMConverter: unknown option %s\n%s", argv[1], kUsage);
        return 2;
    }
    NWConverter::App app(argc, argv, startedBy);
    QTimer::singleShot(10, &app, [&app] {
        if (!app.Init()) app.exit(NWConverter::App::kStartFailed);
    });
    return app.exec();
}

#include "apps/editor/LaunchArguments.h"

namespace HalvoEditor {

const char* const kUsage =
    "Usage: HalvoEditor [LOGIN]\n"
    "The city-model editor: shows the login window, then the home page of the user's projects.\n"
    "LOGIN logs in without the window: six fields joined by \"$$\", the user, the MD5 of the\n"
    "password (lower-case hexadecimal), the server address, the names of the launcher's event\n"
    "and shared memory (either may be empty) and the enterprise id.\n"
    "One editor runs at a time for a user: a second start says so and ends.\n"
    "Beside the program: SDKConfig.json (\"dllName\", the SDK plug-in), defaultServerAddress.json\n"
    "(\"defaultServer\", the login page's server), attribute.json (Qt attributes to set at start);\n"
    "the log goes into Log/KelvarnEditor.\n";

LaunchRequest ReadLaunchArguments(const QStringList& arguments, QString& reason) {
    if (arguments.size() <= 1) return LaunchRequest::Run;
    if (arguments.size() > 2) {
        reason = QStringLiteral("takes at most one argument, got %1").arg(arguments.size() - 1);
        return LaunchRequest::Refused;
    }
    const QString& argument = arguments[1];
    if (argument == QLatin1String("--help")) return LaunchRequest::Help;
    const int fields = argument.split(QStringLiteral("$$")).size();
    if (fields != 6) {
        reason = QStringLiteral("the login argument needs six fields joined by \"$$\", got %1").arg(fields);
        return LaunchRequest::Refused;
    }
    return LaunchRequest::Run;
}

}  // namespace HalvoEditor

/*
 * Decides from the argument list alone whether the editor runs, prints its help or refuses to
 * start. Only the form of a login argument is checked: the number of fields and the empty second
 * one. The reason is written only on a refusal, so a caller should read it only then.
 */
#include "apps/editor/LaunchArguments.h"

#include "framework/sdk/CommandLineLogin.h"

namespace HalvoEditor {

const char* const kUsage =
    "Usage: HalvoEditor [LOGIN]\n"
    "The city-model editor: shows the login window, then the home page of the user's projects.\n"
    "LOGIN logs in without the window: six fields joined by \"$$\", the user, an empty field, the\n"
    "server address, the names of the launcher's event and shared memory (either may be empty) and\n"
    "the enterprise id. The MD5 of the password (lower-case hexadecimal) comes in the environment\n"
    "variable HALVO_LOGIN_PASSWORD, never on the command line, which every local user can read.\n"
    "One editor runs at a time for a user: a second start says so and ends.\n"
    "Beside the program: SDKConfig.json (\"dllName\", the SDK plug-in), defaultServerAddress.json\n"
    "(\"defaultServer\", the login page's server), attribute.json (Qt attributes to set at start);\n"
    "the log goes into Log/KelvarnEditor.\n";

LaunchRequest ReadLaunchArguments(const QStringList& arguments, QString& reason) {
    // The program's own name counts as the first entry, so a size of 1 means no argument.
    if (arguments.size() <= 1) return LaunchRequest::Run;
    if (arguments.size() > 2) {
        reason = QStringLiteral("takes at most one argument, got %1").arg(arguments.size() - 1);
        return LaunchRequest::Refused;
    }
    const QString& argument = arguments[1];
    if (argument == QLatin1String("--help")) return LaunchRequest::Help;
    // Empty fields are kept: "u$$$$s$$$$$$e" gives u, empty, s, empty, empty, e, which makes six.
    const QStringList fields = argument.split(QStringLiteral("$$"));
    if (fields.size() != 6) {
        reason = QStringLiteral("the login argument needs six fields joined by \"$$\", got %1").arg(fields.size());
        return LaunchRequest::Refused;
    }
    // The message names the variable but does not repeat the field, which may hold a password's
    // digest.
    if (!fields[1].isEmpty()) {
        reason = QStringLiteral("the login argument's second field must be empty: the password's digest goes into %1,"
                                " as every local user can read a command line")
                     .arg(QLatin1String(HalvoSDK::kLoginPasswordVariable));
        return LaunchRequest::Refused;
    }
    return LaunchRequest::Run;
}

}  // namespace HalvoEditor

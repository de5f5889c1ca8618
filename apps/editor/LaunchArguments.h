#pragma once

#include <QString>
#include <QStringList>

namespace HalvoEditor {

extern const char* const kUsage;

// What the program's arguments (the program first) ask for.
enum class LaunchRequest {
    Run,   // no argument, or the one login argument
    Help,  // "--help"
    Refused,
};

// A single argument other than "--help" must be the login argument of six
// fields joined by "$$" whose second, the password's, is empty; more
// arguments are refused. The reason of a refusal.
LaunchRequest ReadLaunchArguments(const QStringList& arguments, QString& reason);

}  // namespace HalvoEditor

#pragma once

namespace HalvoSDK {

// The login argument's password digest stays off the command line, which
// every local user can read: its field is left empty and the digest comes in
// this environment variable, which only the user can read. The SDK plug-in
// takes it out of the environment, so the programs the editor starts do not
// inherit it.
inline const char kLoginPasswordVariable[] = "HALVO_LOGIN_PASSWORD";

}  // namespace HalvoSDK

#pragma once

#include <functional>
#include <string>
#include <vector>

// A second local user for tests of what another user can do to ours: uid and
// gid 65534 ("nobody"), reached from root through setpriv.

constexpr unsigned kOtherUserId = 65534;

// Empty when the test can act as the other user; otherwise why not (the
// test does not run as root, or setpriv is missing: scripts/setup installs
// util-linux).
std::string otherUserProblem();

// The command line that runs `command` as the other user, without groups.
std::vector<std::string> asOtherUser(const std::vector<std::string>& command);

// Runs work in a child process that has become the other user; the child's
// exit code is what work returns, -1 when the child cannot become that user.
// work runs after a fork: it does only what a forked child may (system calls).
int runAsOtherUser(const std::function<int()>& work);

// What the other user gets when it connects to the local socket at path: 0
// when it is let in, else the error number (EACCES when the path's folder or
// the socket keeps it out).
int otherUserConnects(const std::string& path);

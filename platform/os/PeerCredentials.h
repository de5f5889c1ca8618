#pragma once

#include <sys/types.h>

#include <string>

namespace zkos {

// Who is at the other end of a connected local (AF_UNIX) socket, as the
// kernel recorded it when the connection was made.
struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
};

// False, with the reason, when the descriptor is no connected local socket.
bool peerCredentials(int socketFd, PeerCredentials& peer, std::string& reason);

}  // namespace zkos

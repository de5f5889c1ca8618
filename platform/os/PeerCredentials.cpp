/*
 * Asks the kernel through SO_PEERCRED for the peer's process and user id; peer is written only on
 * success, and reason only on failure, with the errno text.
 */
#include "platform/os/PeerCredentials.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace zkos {

bool peerCredentials(int socketFd, PeerCredentials& peer, std::string& reason) {
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
        reason = std::string("the peer of the socket is unknown: ") + std::strerror(errno);
        return false;
    }
    peer.pid = credentials.pid;
    peer.uid = credentials.uid;
    return true;
}

}  // namespace zkos

#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace LocalCloud {

// I/O on a non-blocking connected socket, each call bounded in time.
enum class IoResult { Ok, Closed, TimedOut, Failed };

using IoTimeout = std::chrono::milliseconds;

// Reads what has arrived (at most size bytes), waiting up to timeout for the
// first byte. Ok with n > 0; Closed when the peer ended its side.
IoResult ReadSome(int socket, char* buffer, std::size_t size, IoTimeout timeout, std::size_t& n);

// Sends every byte; gives up when none moves for `stall`. With moreFollows the
// kernel holds a last partial segment for the next send (a reply's head before
// its body), so a small reply leaves in one segment.
IoResult SendAll(int socket, std::string_view data, IoTimeout stall, bool moreFollows = false);

// Sends length bytes of the open file from offset, with the same rule.
IoResult SendFilePart(int socket, int file, std::uint64_t offset, std::uint64_t length, IoTimeout stall);

} // namespace LocalCloud

/*
 * Runs the HTTP conversation of one socket in a blocking loop: scan and parse a head, ask for
 * admission, take in the body, call the handler, send the reply. Received bytes wait in received_
 * and are cut off its front as they are used, so the remainder starts the next request. The
 * outcome of each request tells the loop to go on, to end, or to drain the client's input before
 * ending. Small owner types close descriptors and remove the spool file on early returns.
 */
#include "platform/cloud/http/HttpConnection.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/cloud/http/ChunkedDecoder.h"
#include "platform/cloud/http/HttpReplyHead.h"
#include "platform/cloud/http/SocketIo.h"

namespace LocalCloud {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Bytes read from the socket at a time.
constexpr std::size_t readChunk = 256 * 1024;
// File parts up to this size are read and sent with their head in one send.
constexpr std::uint64_t inlineFileBytes = 16 * 1024;

// Clamped at zero, so that a deadline already passed gives no negative wait.
IoTimeout leftUntil(SteadyClock::time_point deadline)
{
    return std::max(IoTimeout(0), std::chrono::duration_cast<IoTimeout>(deadline - SteadyClock::now()));
}

// Where a body goes: memory, or a file.
class BodySink
{
public:
    // A negative descriptor selects memory, which is what a SpoolFile without a path supplies.
    BodySink(std::string& memory, int file) : memory_(memory), file_(file) {}

    std::optional<HttpRefusal> Write(const char* data, std::size_t size)
    {
        if (file_ < 0) {
            memory_.append(data, size);
            return std::nullopt;
        }
        // write may store fewer bytes than asked, so the loop continues behind the stored part and
        // repeats interrupted calls.
        while (size > 0) {
            const auto written = ::write(file_, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return failure();
            data += written;
            size -= static_cast<std::size_t>(written);
        }
        return std::nullopt;
    }

    // Reads errno, so it must run directly after the failed call, before another call can change
    // it.
    static HttpRefusal failure()
    {
        if (errno == ENOSPC || errno == EDQUOT)
            return {507, "disk full"};
        return {500, "cannot store the body"};
    }

private:
    std::string& memory_;
    int file_;
};

// The spool file of one upload, removed unless the handler took it.
class SpoolFile
{
public:
    // An empty path opens nothing and makes Remove do nothing, so requests kept in memory can use
    // the same code.
    explicit SpoolFile(const std::string& path) : path_(path)
    {
        if (!path_.empty())
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    }
    ~SpoolFile() { Remove(); }
    // Closes and removes what is left of the file.
    void Remove()
    {
        // Both fields are reset, so the destructor does nothing after an explicit Remove. If the
        // handler has moved the file away, unlink finds nothing and its failure is ignored.
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        if (!path_.empty())
            ::unlink(path_.c_str());
        path_.clear();
    }
    int fd() const { return fd_; }
    // Closes the file; false when its last bytes could not be stored.
    bool Finish()
    {
        // Forgotten before closing, so that Remove cannot close the same number again after
        // another thread has been given it. path_ stays set, so the file is still removed later.
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    std::string path_;
    int fd_ = -1;
};

// A file part opened for sending.
struct OpenPart
{
    int fd = -1;
    ~OpenPart()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Also checks that the file still holds the whole part, because the length is announced before the
// bytes are sent.
bool openPart(const FilePart& part, OpenPart& open)
{
    open.fd = ::open(part.path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status{};
    return open.fd >= 0 && ::fstat(open.fd, &status) == 0 &&
           part.offset + part.length <= static_cast<std::uint64_t>(status.st_size);
}

// Appends length bytes of the file from offset; false when they cannot all be read.
bool appendPart(int fd, std::uint64_t offset, std::uint64_t length, std::string& out)
{
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(length));
    std::size_t done = 0;
    while (done < length) {
        const auto n = ::pread(fd, out.data() + start + done, static_cast<std::size_t>(length) - done,
                               static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file ended early. Cutting out back to its old size lets the caller still
        // send what was there before, the reply head.
        if (n <= 0) {
            out.resize(start);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

// Settings, handler and admit are kept as references and must outlive the connection; the gate is
// owned.
HttpConnection::HttpConnection(int socket, const HttpSettings& settings, const HttpHandler& handler,
                               const HttpAdmit& admit, RequestGate gate)
    : socket_(socket), settings_(settings), handler_(handler), admit_(admit), gate_(std::move(gate))
{
}

void HttpConnection::Serve()
{
    HeadScanner scanner(settings_.head);
    std::vector<char> buffer(readChunk);
    for (;;) {
        scanner.Reset();
        bool begun = false;
        auto deadline = SteadyClock::now() + settings_.idleTimeout;
        HeadScanner::State state;
        while ((state = scanner.Scan(received_)) == HeadScanner::State::NeedMore) {
            // Until the first byte only the idle limit applies. Then the gate is told and the
            // deadline is set once for the whole head, so further bytes do not extend it.
            if (!begun && !received_.empty()) {
                if (!gate_.begin())
                    return;
                begun = true;
                deadline = SteadyClock::now() + settings_.headTimeout;
            }
            std::size_t n = 0;
            const IoResult read = ReadSome(socket_, buffer.data(), buffer.size(), leftUntil(deadline), n);
            if (read != IoResult::Ok) {
                // If nothing had arrived, no request began: the connection ends without a reply
                // and without a gate end. A 408 goes out only for a head that was begun and timed
                // out.
                if (begun) {
                    if (read == IoResult::TimedOut)
                        refuse({408, "request timeout"}, Next::Close);
                    gate_.end();
                }
                return;
            }
            received_.append(buffer.data(), n);
        }
        // A pipelined head may already lie complete in received_, in which case the loop above
        // never ran its body and the gate is told here.
        if (!begun && !gate_.begin())
            return;
        Next next = Next::Linger;
        if (state == HeadScanner::State::Refused) {
            next = refuse(scanner.Refusal(), Next::Linger);
        } else {
            HttpRefusal refusal;
            // Parsed before the erase, which would change the bytes under the view.
            const auto head = ParseHttpHead(std::string_view(received_).substr(0, scanner.HeadLength()), refusal);
            received_.erase(0, scanner.HeadLength());
            next = head ? serveRequest(*head) : refuse(refusal, Next::Linger);
        }
        if (next == Next::Linger)
            linger();
        // Called for closing connections too, so that each successful begin gets its end, and
        // after the drain, which thus still counts as part of the request.
        const bool open = gate_.end();
        if (next != Next::KeepAlive || !open)
            return;
    }
}

HttpConnection::Next HttpConnection::serveRequest(const HttpHead& head)
{
    CloudRequest request;
    request.method = head.method;
    request.target = head.target;
    request.headers = head.headers;
    // Without an admit function each request is let in, with its body in memory. The request holds
    // only the head at this point.
    const Admission admission = admit_ ? admit_(request) : Admission{};
    // What the client still sends of a refused body is left unread.
    const Next unreadBody = head.HasBody() ? Next::Linger : (head.keepAlive ? Next::KeepAlive : Next::Close);
    // A refused request gets no spool file, and its declared length is measured against the memory
    // limit.
    const bool spooled = !admission.spoolFile.empty() && !admission.refusal;
    const std::uint64_t limit = spooled ? settings_.maxSpooledBytes : settings_.maxBodyBytes;
    // Comes before the admission refusal, so a body declared too large gets 413 either way.
    // Without a declared length the 0 passes, and readBody counts a chunked body as it arrives.
    if (head.contentLength.value_or(0) > limit)
        return refuse({413, "too large"}, unreadBody);
    if (admission.refusal)
        return send(*admission.refusal, head.method, unreadBody != Next::KeepAlive) ? unreadBody : Next::Close;

    // Created after the refusals, so they leave no file behind; each return below removes a
    // partial upload.
    SpoolFile spool(spooled ? admission.spoolFile : std::string());
    if (spooled && spool.fd() < 0)
        return refuse({500, "cannot store the body"}, unreadBody);
    const bool waitsForContinue = head.expectContinue && head.HasBody();
    // Sent only after the limit, admission and the spool file are settled, so the client is not
    // asked for a body that would be refused at once.
    if (waitsForContinue && SendAll(socket_, continueReply, settings_.stallTimeout) != IoResult::Ok)
        return Next::Close;
    // After a failure the rest of the body may still be on its way and cannot be told from a new
    // request, so the connection drains and ends.
    if (const auto refused = readBody(head, request, spool.fd(), limit))
        return refuse(*refused, Next::Linger);
    if (spooled) {
        // Closed before the handler gets the path, since close can still report a failed write.
        if (!spool.Finish())
            return refuse(BodySink::failure(), Next::KeepAlive);
        request.bodyFile = admission.spoolFile;
    }
    CloudReply reply;
    // An exception derived from std::exception costs only this request: the client gets a 500 and
    // the connection can go on.
    try {
        reply = handler_(request);
    } catch (const std::exception&) {
        reply = TextReply(500, "internal error");
    }
    // The handler must have taken the file by now. Removing the rest before sending frees the disk
    // without waiting for a slow client.
    spool.Remove();
    if (!send(reply, head.method, !head.keepAlive))
        return Next::Close;
    return head.keepAlive ? Next::KeepAlive : Next::Close;
}

std::optional<HttpRefusal> HttpConnection::readBody(const HttpHead& head, CloudRequest& request, int spool,
                                                    std::uint64_t limit)
{
    BodySink sink(request.body, spool);
    const auto receive = [&]() -> std::optional<HttpRefusal> {
        const auto before = received_.size();
        // Reads straight into the end of received_, then shrinks it to what arrived. The stall
        // limit starts anew with each read, so it bounds silence and not the length of the upload.
        received_.resize(before + readChunk);
        std::size_t n = 0;
        const IoResult read = ReadSome(socket_, received_.data() + before, readChunk, settings_.stallTimeout, n);
        received_.resize(before + n);
        if (read == IoResult::TimedOut)
            return HttpRefusal{408, "request timeout"};
        if (read != IoResult::Ok)
            return HttpRefusal{400, "incomplete body"};
        return std::nullopt;
    };
    if (!head.chunked) {
        std::uint64_t left = head.contentLength.value_or(0);
        // Capped at one read, so a large declared length takes no memory before its bytes arrive.
        if (spool < 0)
            request.body.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(left, readChunk)));
        while (left > 0) {
            if (received_.empty())
                if (auto failed = receive())
                    return failed;
            // Bytes beyond the body stay for the next request: with 10 left and 25 received, 10
            // are written and 15 remain.
            const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(left, received_.size()));
            if (auto failed = sink.Write(received_.data(), take))
                return failed;
            received_.erase(0, take);
            left -= take;
        }
        return std::nullopt;
    }
    ChunkedDecoder decoder;
    std::string piece;
    for (;;) {
        std::size_t consumed = 0;
        piece.clear();
        // Decodes before reading, because received_ may already hold the whole body and a read
        // would then wait for nothing.
        const auto state = decoder.Feed(received_, piece, consumed);
        received_.erase(0, consumed);
        // Checked before writing, so the sink does not grow past the limit; the count covers all
        // pieces so far.
        if (decoder.Decoded() > limit)
            return HttpRefusal{413, "too large"};
        if (auto failed = sink.Write(piece.data(), piece.size()))
            return failed;
        if (state == ChunkedDecoder::State::Complete)
            return std::nullopt;
        if (state == ChunkedDecoder::State::Bad)
            return HttpRefusal{400, decoder.Problem()};
        if (auto failed = receive())
            return failed;
    }
}

bool HttpConnection::send(const CloudReply& reply, const std::string& method, bool closing)
{
    const CloudReply* sent = &reply;
    OpenPart part;
    CloudReply unreadable;
    // Opened before the head is sent, while the status can still be changed to 500.
    if (reply.file && !openPart(*reply.file, part)) {
        unreadable = TextReply(500, "file unreadable");
        sent = &unreadable;
    }
    const std::uint64_t length = sent->file ? sent->file->length : sent->body.size();
    // A HEAD reply announces the full length in its head but carries no bytes.
    const bool bodyFollows = method != "HEAD" && length > 0;
    std::string head = ReplyHead(*sent, length, closing);
    // If the small part cannot be read, head is unchanged and the separate sends below take over.
    if (sent->file && bodyFollows && length <= inlineFileBytes &&
        appendPart(part.fd, sent->file->offset, length, head))
        return SendAll(socket_, head, settings_.stallTimeout) == IoResult::Ok;
    if (SendAll(socket_, head, settings_.stallTimeout, bodyFollows) != IoResult::Ok)
        return false;
    if (!bodyFollows)
        return true;
    if (sent->file)
        return SendFilePart(socket_, part.fd, sent->file->offset, length, settings_.stallTimeout) == IoResult::Ok;
    return SendAll(socket_, sent->body, settings_.stallTimeout) == IoResult::Ok;
}

// If the reply cannot be sent there is nothing to drain for, so the result becomes Close.
HttpConnection::Next HttpConnection::refuse(const HttpRefusal& refusal, Next next)
{
    const bool closing = next != Next::KeepAlive;
    return send(TextReply(refusal.status, refusal.text), "", closing) ? next : Next::Close;
}

// Ends only the sending side and goes on reading: closing a socket with unread input can make TCP
// reset the connection, and the client could lose the reply.
void HttpConnection::linger()
{
    ::shutdown(socket_, SHUT_WR);
    // One deadline covers the whole drain, so a client that keeps sending cannot prolong it.
    const auto deadline = SteadyClock::now() + settings_.lingerTimeout;
    std::vector<char> dropped(readChunk);
    std::size_t n = 0;
    while (ReadSome(socket_, dropped.data(), dropped.size(), leftUntil(deadline), n) == IoResult::Ok) {
    }
}

} // namespace LocalCloud

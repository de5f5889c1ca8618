/*
 * Serves HTTP on the loopback address, turning each request into a CloudRequest for handler_ and
 * sending back the CloudReply it returns. serve shows the head to admit_ first, then refuses the
 * request, streams its body to a file or collects it in memory. The work goes on in pplx
 * continuations after serve has returned, and these use the listener object. For that reason busy_
 * counts requests in progress and closing_ turns new ones away while Close waits.
 */
#include "platform/cloud/HttpListener.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>


#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <utility>

#include <cpprest/rawptrstream.h>

#include <cpprest/http_listener.h>

#include "platform/os/LoopbackPort.h"

namespace LocalCloud {

namespace http = web::http;

namespace {

// As long as the clients wait for a reply.
constexpr int listenerTimeoutSeconds = 1800;
// Bytes read or written at a time when a body streams from or to a file.
constexpr std::size_t ioChunk = 1 << 20;

// Copies a request body into a file, piece by piece as it arrives.
struct Spool
{
    concurrency::streams::streambuf<std::uint8_t> source;
    std::FILE* file = nullptr;
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(ioChunk);
    // Closes the file when copying stopped early; after a full copy spoolBody has already cleared
    // the pointer.
    ~Spool()
    {
        if (file)
            std::fclose(file);
    }
};

// True when the whole body reached the file.
pplx::task<bool> spoolBody(std::shared_ptr<Spool> spool)
{
    // The lambda's shared_ptr keeps the buffer alive while getn fills it. Each continuation
    // returns the task of the next piece, so pieces are written strictly one after another.
    return spool->source.getn(spool->buffer.data(), spool->buffer.size()).then([spool](std::size_t n) {
        // Zero bytes mark the end of the body. fclose writes out what stdio still holds, so a full
        // disk may show only here and its result decides success.
        if (n == 0)
            return pplx::task_from_result(std::fclose(std::exchange(spool->file, nullptr)) == 0);
        if (std::fwrite(spool->buffer.data(), 1, n, spool->file) != n)
            return pplx::task_from_result(false);
        return spoolBody(spool);
    });
}

CloudRequest requestHead(const http::http_request& request)
{
    CloudRequest converted;
    converted.method = request.method();
    converted.target = request.request_uri().to_string();
    for (const auto& [name, value] : request.headers()) {
        // Header names are case-insensitive in HTTP; storing "Content-Type" as "content-type" lets
        // lookups use one spelling.
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        converted.headers[lower] = value;
    }
    return converted;
}

// A read-only mapping of a file part, alive until the reply is sent.
class MappedPart
{
public:
    explicit MappedPart(const FilePart& part)
    {
        const int fd = ::open(part.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat status{};
        // mmap needs an offset on a page boundary, so the mapping starts at the page that holds
        // the part. With 4096-byte pages, offset 5000 maps from 4096 and data_ points 904 bytes
        // in.
        const std::uint64_t pageStart = part.offset - part.offset % static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
        // Reading mapped pages beyond the end of the file raises SIGBUS, so a part that reaches
        // past the file's size is refused.
        if (::fstat(fd, &status) == 0 && part.offset + part.length <= static_cast<std::uint64_t>(status.st_size)) {
            // Counts the lead-in before the part as well, since munmap needs the mapped length.
            length_ = part.length + (part.offset - pageStart);
            // mmap rejects a length of zero, so an empty part at a page boundary succeeds with
            // null data and nothing to unmap.
            void* mapped = length_ == 0 ? nullptr
                                        : ::mmap(nullptr, length_, PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(pageStart));
            // A mapping stays valid after its descriptor is closed.
            if (mapped != MAP_FAILED) {
                base_ = mapped;
                data_ = static_cast<const std::uint8_t*>(mapped) + (part.offset - pageStart);
                ok_ = true;
            }
        }
        ::close(fd);
    }
    ~MappedPart()
    {
        if (base_)
            ::munmap(base_, length_);
    }
    MappedPart(const MappedPart&) = delete;
    MappedPart& operator=(const MappedPart&) = delete;
    bool ok() const { return ok_; }
    const std::uint8_t* data() const { return data_; }

private:
    void* base_ = nullptr;
    const std::uint8_t* data_ = nullptr;
    std::size_t length_ = 0;
    bool ok_ = false;
};

void send(const http::http_request& request, const CloudReply& reply)
{
    http::http_response response(static_cast<http::status_code>(reply.status));
    std::shared_ptr<MappedPart> mapped;
    if (reply.file) {
        mapped = std::make_shared<MappedPart>(*reply.file);
        if (mapped->ok()) {
            // The stream reads straight from the mapping without a copy, so the mapping must
            // outlive the sending.
            response.set_body(concurrency::streams::rawptr_stream<std::uint8_t>::open_istream(
                                  mapped->data(), static_cast<std::size_t>(reply.file->length)),
                              reply.file->length, reply.contentType);
        } else {
            // Replaces the whole response, status included; the reply's own headers are still
            // added below.
            response = http::http_response(http::status_codes::InternalError);
            response.set_body("file unreadable", "text/plain; charset=utf-8");
        }
    } else {
        response.set_body(reply.body, reply.contentType);
    }
    for (const auto& [name, value] : reply.headers)
        response.headers().add(name, value);
    // Capturing mapped keeps the file's bytes in memory until the sending ends. The task's
    // exception has to be observed with get(), as pplx ends the process over one that nobody
    // observes.
    request.reply(response).then([mapped](pplx::task<void> sent) {
        try {
            sent.get();
        } catch (const std::exception&) {
            // The client went away; nothing is left to tell it.
        }
    });
}

void removeFile(const std::string& path)
{
    // The error_code overload reports a failed removal instead of throwing it.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace

HttpListener::HttpListener(Handler handler, Admit admit) : handler_(std::move(handler)), admit_(std::move(admit)) {}

HttpListener::~HttpListener()
{
    Close();
}

bool HttpListener::Open(int port, std::string& error)
{
    if (port != 0)
        return openOn(port, error);
    // The listener cannot report the port it was given for 0, so one is found first.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Another process can take the port between the search and the opening, so up to five
        // candidates are tried.
        const int candidate = zkos::FreeLoopbackPort();
        if (candidate != 0 && openOn(candidate, error))
            return true;
    }
    return false;
}

bool HttpListener::openOn(int port, std::string& error)
{
    http::experimental::listener::http_listener_config config;
    config.set_timeout(std::chrono::seconds(listenerTimeoutSeconds));
    // Kept local until it is open, so a failed attempt leaves listener_ and port_ as they were.
    auto listener = std::make_unique<http::experimental::listener::http_listener>(
        "http://127.0.0.1:" + std::to_string(port), config);
    // Registered before open, so the first request already finds its handler.
    listener->support([this](http::http_request request) { serve(std::move(request)); });
    try {
        listener->open().wait();
    } catch (const std::exception& failure) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + failure.what();
        return false;
    }
    listener_ = std::move(listener);
    port_ = port;
    return true;
}

void HttpListener::serve(http::http_request request)
{
    if (closing_) {
        send(request, NoSuchEndpoint());
        return;
    }
    // From here each path lowers the count once, after its reply has been passed to send; a missed
    // one would make Close wait its full time.
    ++busy_;
    CloudRequest head = requestHead(request);
    Admission admission = admit_ ? admit_(head) : Admission{};
    const std::uint64_t limit = admission.spoolFile.empty() ? maxBodyBytes : maxSpooledBytes;
    // Judged by the announced length, before the body is read.
    if (request.headers().content_length() > limit) {
        send(request, TextReply(413, "too large"));
        --busy_;
        return;
    }
    if (admission.refusal || !admission.spoolFile.empty()) {
        // The body goes to a file: the spool file, or nowhere for a refusal.
        auto spool = std::make_shared<Spool>();
        spool->source = request.body().streambuf();
        const std::string file = admission.refusal ? std::string("/dev/null") : admission.spoolFile;
        spool->file = std::fopen(file.c_str(), "wb");
        // A file that cannot be opened becomes a finished task holding false, so the reply, the
        // cleanup and the count go through the same continuation.
        auto spooled = spool->file ? spoolBody(spool) : pplx::task_from_result(false);
        // Captures by value because serve has returned by the time this runs. Taking the task
        // rather than its result makes it run after a failed copy too.
        spooled.then([this, request, head = std::move(head), admission, file](pplx::task<bool> done) mutable {
            bool complete = false;
            try {
                complete = done.get();
            } catch (const std::exception&) {
            }
            if (admission.refusal) {
                send(request, *admission.refusal);
            } else {
                std::error_code sizeError;
                const auto size = std::filesystem::file_size(file, sizeError);
                const auto& headers = request.headers();
                // With 1000 bytes announced and 600 stored, the answer is 400. Without a
                // Content-Length header there is no size to compare, and the copy's own result and
                // a readable file size decide.
                if (!complete || sizeError ||
                    (headers.has(http::header_names::content_length) && size != headers.content_length())) {
                    send(request, TextReply(400, "incomplete body"));
                } else {
                    // The handler gets a path instead of bytes. The file is removed once the
                    // handler is done, so one that wants to keep the content must move or copy it
                    // before returning.
                    head.bodyFile = file;
                    try {
                        send(request, handler_(head));
                    } catch (const std::exception&) {
                        send(request, BadRequest("unreadable request"));
                    }
                }
                // Not done for a refusal, where file is /dev/null.
                removeFile(file);
            }
            --busy_;
        });
        return;
    }
    // The whole body is gathered in memory before the handler runs; a failed read and a throwing
    // handler both end in the same 400 reply.
    request.extract_vector().then([this, request, head = std::move(head)](
                                      pplx::task<std::vector<unsigned char>> body) mutable {
        try {
            const auto bytes = body.get();
            head.body.assign(bytes.begin(), bytes.end());
            send(request, handler_(head));
        } catch (const std::exception&) {
            send(request, BadRequest("unreadable request"));
        }
        --busy_;
    });
}

void HttpListener::Close()
{
    // Null before a successful Open and after a Close, so repeated calls, the destructor's
    // included, do nothing.
    if (!listener_)
        return;
    // Set before the wait, so that requests still coming in are turned away instead of prolonging
    // it.
    closing_ = true;
    // At most 500 waits of 10 ms, about five seconds.
    for (int waited = 0; busy_ > 0 && waited < 500; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    try {
        listener_->close().wait();
    } catch (const std::exception&) {
    }
    listener_.reset();
}

} // namespace LocalCloud

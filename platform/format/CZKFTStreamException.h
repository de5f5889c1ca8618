#pragma once

#include <exception>
#include <string>

namespace ZKSmartFormat {

// Raised by the buffer streams: "bad relloc memory", "seek over buffer size", "bad malloc memory".
class CZKFTStreamException : public std::exception
{
public:
    explicit CZKFTStreamException(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

}  // namespace ZKSmartFormat

#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace ZKSmartTool {

// The outcome of a call that can fail: success, or a failure with its reason.
// A failure may carry no reason where the interface promises none.
class [[nodiscard]] Status {
public:
    // Success.
    Status() = default;
    static Status Failure(std::string reason = std::string()) { return Status(std::move(reason)); }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    // Empty on success.
    const std::string& reason() const { return m_reason; }

private:
    explicit Status(std::string reason) : m_failed(true), m_reason(std::move(reason)) {}

    bool m_failed = false;
    std::string m_reason;
};

// A value, or the failure that left it out.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    // `failure` must not be a success.
    Result(Status failure) : m_status(std::move(failure)) { assert(!m_status.ok()); }

    bool ok() const { return m_status.ok(); }
    explicit operator bool() const { return ok(); }
    const Status& status() const { return m_status; }
    const std::string& reason() const { return m_status.reason(); }

    // The value of a success only.
    T& value() & { return *m_value; }
    const T& value() const& { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    T* operator->() { return &*m_value; }
    const T* operator->() const { return &*m_value; }

private:
    Status m_status;
    std::optional<T> m_value;
};

}  // namespace ZKSmartTool

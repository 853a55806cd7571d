#pragma once

#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace report {

// Every failure of the core is one of these; callers show what() as it stands. Each
// also carries its facts for a caller that says more: the file it concerns, and why.
class ReportError : public std::runtime_error {
  public:
    // path: the file concerned ("" when none); error: the system's error number when a
    // system call failed (0 otherwise); detail: why, when it is not the system's reason.
    explicit ReportError(const std::string& message, std::string path = {}, int error = 0,
                         std::string detail = {})
        : std::runtime_error(message), path_(std::move(path)), error_(error),
          detail_(std::move(detail)) {}

    const std::string& path() const { return path_; }
    int error() const { return error_; }
    // The detail, else the system's reason for error ("No such file or directory"),
    // else "".
    std::string reason() const {
        if (!detail_.empty() || error_ == 0) {
            return detail_;
        }
        return std::generic_category().message(error_);
    }

  private:
    std::string path_;
    int error_;
    std::string detail_;
};

// The whole message as a person reads it: the file (where the message does not name
// it), the message, and the reason ("week.html: Stream write error: File too large").
inline std::string describe(const ReportError& e) {
    std::string text = e.what();
    if (!e.path().empty() && text.find(e.path()) == std::string::npos) {
        text = e.path() + ": " + text;
    }
    if (const std::string reason = e.reason(); !reason.empty()) {
        text += ": " + reason;
    }
    return text;
}

class EFOpenError : public ReportError {
  public:
    explicit EFOpenError(const std::string& path, int error = 0, std::string detail = {})
        : ReportError("Cannot open file " + path, path, error, std::move(detail)) {}
};

class EFCreateError : public ReportError {
  public:
    explicit EFCreateError(const std::string& path, int error = 0, std::string detail = {})
        : ReportError("Cannot create file " + path, path, error, std::move(detail)) {}
};

class EWriteError : public ReportError {
  public:
    explicit EWriteError(std::string path = {}, int error = 0)
        : ReportError("Stream write error", std::move(path), error) {}
};

class EInvalidOperation : public ReportError {
  public:
    using ReportError::ReportError;
};

} // namespace report

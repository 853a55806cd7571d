#pragma once

#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace report {

// The system's error for an errno value.
inline std::error_code fromErrno(int error) {
    return {error, std::generic_category()};
}

// Every failure of the core is one of these. As with std::system_error, what() is the
// whole message as a person reads it, made once here from what was being done, the file
// it concerns (named in front where the words leave it out) and why:
// "Cannot open file a.rpt: No such file or directory",
// "week.html: Stream write error: File too large". Both front ends show it as it stands.
class ReportError : public std::runtime_error {
  public:
    // words: what failed, in the program's own words; path: the file concerned ("" when
    // none); code: the system's error when a system call failed; detail: why, when it is
    // not the system's reason.
    explicit ReportError(const std::string& words, std::string path = {}, std::error_code code = {},
                         std::string detail = {})
        : std::runtime_error(message(words, path, reasonFor(code, detail))), path_(std::move(path)),
          code_(code), reason_(reasonFor(code, std::move(detail))) {}

    const std::string& path() const { return path_; }
    const std::error_code& code() const { return code_; }
    // The detail, else the system's reason for code ("No such file or directory"), else "".
    const std::string& reason() const { return reason_; }

  private:
    static std::string reasonFor(const std::error_code& code, std::string detail) {
        return !detail.empty() || !code ? detail : code.message();
    }
    static std::string message(const std::string& words, const std::string& path,
                               const std::string& reason) {
        std::string text = words;
        if (!path.empty() && text.find(path) == std::string::npos) {
            text = path + ": " + text;
        }
        if (!reason.empty()) {
            text += ": " + reason;
        }
        return text;
    }

    std::string path_;
    std::error_code code_;
    std::string reason_;
};

class EFOpenError : public ReportError {
  public:
    EFOpenError(const std::string& path, std::error_code code, std::string detail = {})
        : ReportError("Cannot open file " + path, path, code, std::move(detail)) {}
    EFOpenError(const std::string& path, std::string detail)
        : EFOpenError(path, std::error_code{}, std::move(detail)) {}
};

// The file opened, but reading it failed part way.
class EFReadError : public ReportError {
  public:
    EFReadError(const std::string& path, std::error_code code)
        : ReportError("Cannot read file " + path, path, code) {}
};

class EFCreateError : public ReportError {
  public:
    EFCreateError(const std::string& path, std::error_code code, std::string detail = {})
        : ReportError("Cannot create file " + path, path, code, std::move(detail)) {}
    EFCreateError(const std::string& path, std::string detail)
        : EFCreateError(path, std::error_code{}, std::move(detail)) {}
};

class EWriteError : public ReportError {
  public:
    EWriteError(std::string path, std::error_code code)
        : ReportError("Stream write error", std::move(path), code) {}
};

class EInvalidOperation : public ReportError {
  public:
    using ReportError::ReportError;
};

} // namespace report

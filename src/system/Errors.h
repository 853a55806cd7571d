#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace sys {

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
    // What failed, for a caller that tells failures apart; the message says it to a person.
    enum class Kind : std::uint8_t {
        Other,            // in the program's own words: a page frame's fault, a refusal
        Open,             // EFOpenError
        Read,             // EFReadError
        Create,           // EFCreateError
        Write,            // EWriteError
        InvalidOperation, // EInvalidOperation: a text beyond its capacity
    };

    // words: what failed, in the program's own words; path: the file concerned ("" when
    // none); code: the system's error when a system call failed; detail: why, when it is
    // not the system's reason.
    explicit ReportError(const std::string& words, std::string path = {}, std::error_code code = {},
                         std::string detail = {}, Kind kind = Kind::Other)
        : std::runtime_error(message(words, path, reasonFor(code, detail))), path_(std::move(path)),
          code_(code), reason_(reasonFor(code, std::move(detail))), kind_(kind) {}

    const std::string& path() const { return path_; }
    const std::error_code& code() const { return code_; }
    // The detail, else the system's reason for code ("No such file or directory"), else "".
    const std::string& reason() const { return reason_; }
    Kind kind() const { return kind_; }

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
    Kind kind_;
};

// The failures the core names, each with its words: `throw EFOpenError(path, code)`.

inline ReportError EFOpenError(const std::string& path, std::error_code code,
                               std::string detail = {}) {
    return ReportError("Cannot open file " + path, path, code, std::move(detail),
                       ReportError::Kind::Open);
}
inline ReportError EFOpenError(const std::string& path, std::string detail) {
    return EFOpenError(path, std::error_code{}, std::move(detail));
}

// The file opened, but reading it failed part way.
inline ReportError EFReadError(const std::string& path, std::error_code code) {
    return ReportError("Cannot read file " + path, path, code, {}, ReportError::Kind::Read);
}

inline ReportError EFCreateError(const std::string& path, std::error_code code,
                                 std::string detail = {}) {
    return ReportError("Cannot create file " + path, path, code, std::move(detail),
                       ReportError::Kind::Create);
}
inline ReportError EFCreateError(const std::string& path, std::string detail) {
    return EFCreateError(path, std::error_code{}, std::move(detail));
}

inline ReportError EWriteError(std::string path, std::error_code code) {
    return ReportError("Stream write error", std::move(path), code, {}, ReportError::Kind::Write);
}

inline ReportError EInvalidOperation(const std::string& words, std::string path = {},
                                     std::error_code code = {}, std::string detail = {}) {
    return ReportError(words, std::move(path), code, std::move(detail),
                       ReportError::Kind::InvalidOperation);
}

} // namespace sys

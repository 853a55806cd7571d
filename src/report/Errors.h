#pragma once

#include <stdexcept>
#include <string>

namespace report {

// Every failure of the core is one of these; callers show what() as it stands.
class ReportError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class EFOpenError : public ReportError {
  public:
    explicit EFOpenError(const std::string& path) : ReportError("Cannot open file " + path) {}
};

class EFCreateError : public ReportError {
  public:
    explicit EFCreateError(const std::string& path) : ReportError("Cannot create file " + path) {}
};

class EWriteError : public ReportError {
  public:
    EWriteError() : ReportError("Stream write error") {}
};

class EInvalidOperation : public ReportError {
  public:
    using ReportError::ReportError;
};

} // namespace report

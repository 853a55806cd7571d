// Windows tells of no closed writer and gives no read leases, which the watch is built on:
// the watch is refused there before it starts, and these only keep the program whole.
#include "system/FolderWatch.h"

namespace sys {

namespace {

const char* const kUnavailable =
    "--watch is not available on Windows; run rpt2html again after each export";

} // namespace

std::optional<std::string> FolderWatch::unavailable() {
    return kUnavailable;
}

FolderWatch::~FolderWatch() = default;

std::optional<std::string> FolderWatch::start(bool) {
    return kUnavailable;
}

std::optional<int> FolderWatch::add(const std::string&, std::string& failure) {
    failure = kUnavailable;
    return std::nullopt;
}

void FolderWatch::remove(int) {}

bool FolderWatch::stopAsked() {
    return true;
}

FolderWatch::Woken FolderWatch::wait(int) {
    failure_ = kUnavailable;
    return Woken::Failed;
}

std::vector<FolderWatch::Event> FolderWatch::events() {
    return {};
}

std::optional<FileState> fileState(const std::string&, std::string* failure) {
    if (failure != nullptr) {
        *failure = kUnavailable;
    }
    return std::nullopt;
}

std::string realPath(const std::string&) {
    return {};
}

UniqueFd openWithoutWaiting(const std::string&, std::error_code& error) {
    error = std::make_error_code(std::errc::function_not_supported);
    return UniqueFd();
}

bool isFileAt(int, const std::string&) {
    return false;
}

bool isRegularFile(int) {
    return false;
}

ReadLease takeReadLease(int) {
    return ReadLease::Unavailable;
}

std::vector<std::string> filesIn(const std::string&) {
    return {};
}

} // namespace sys

#include "system/BlockWriter.h"

#include "system/Descriptors.h"

#include <algorithm>
#include <utility>

namespace sys {

namespace {

// What is gathered before it is written: each write costs the file system a fixed amount
// besides its bytes, which a page of a few hundred small writes paid for noticeably.
constexpr std::size_t kBlock = std::size_t{2} << 20;
static_assert(BlockWriter::kRoom <= kBlock);
// How much is written before it is handed to the disk.
constexpr std::uint64_t kWriteBackStep = std::uint64_t{8} << 20;

// A buffer kept by the thread between pages: a writer takes it while it writes and gives it
// back, so that page after page reuses one, and a second writer on the same thread has its
// own.
std::string& spareBuffer() {
    thread_local std::string spare;
    return spare;
}

} // namespace

BlockWriter::BlockWriter(int fd, std::string name, bool writeBack)
    : fd_(fd), name_(std::move(name)), writeBack_(writeBack),
      buffer_(std::exchange(spareBuffer(), {})) {
    buffer_.resize(kBlock);
}

BlockWriter::~BlockWriter() {
    std::string& spare = spareBuffer();
    if (spare.capacity() < buffer_.capacity()) {
        spare = std::move(buffer_);
    }
}

void BlockWriter::put(std::string_view bytes) {
    if (bytes.size() <= kBlock - used_) {
        bytes.copy(buffer_.data() + used_, bytes.size());
        used_ += bytes.size();
        return;
    }
    flush();
    if (bytes.size() < BlockWriter::kRoom) {
        bytes.copy(buffer_.data(), bytes.size());
        used_ = bytes.size();
        return;
    }
    // A long stretch without markup: straight from the text, a step at a time so the
    // disk can start on it.
    while (!bytes.empty()) {
        const std::size_t step = std::min<std::size_t>(bytes.size(), kWriteBackStep);
        send(bytes.substr(0, step));
        bytes.remove_prefix(step);
    }
}

char* BlockWriter::room(std::size_t n) {
    if (n > kBlock - used_) {
        flush();
    }
    return buffer_.data() + used_;
}

void BlockWriter::flush() {
    if (used_ > 0) {
        send(std::string_view(buffer_.data(), used_));
        used_ = 0;
    }
}

void BlockWriter::send(std::string_view bytes) {
    writeAll(fd_, bytes, name_);
    written_ += bytes.size();
    if (writeBack_ && written_ - handedOver_ >= kWriteBackStep) {
        // Only starts the writing: the flush before the page is put in place still waits
        // for all of it.
        startWriteBack(fd_, handedOver_, written_ - handedOver_);
        handedOver_ = written_;
    }
}

} // namespace sys

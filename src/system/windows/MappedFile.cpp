#include "system/MappedFile.h"

namespace sys {

// A mapped file cannot be cut short on Windows: its writer would fail instead. Reports are
// read in large blocks there.
std::optional<MappedFile> MappedFile::map(int, std::size_t) {
    return std::nullopt;
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(other.data_), size_(other.size_), slot_(other.slot_) {
    other.data_ = nullptr;
}

MappedFile::~MappedFile() = default;

bool MappedFile::cut() const {
    return false;
}

} // namespace sys

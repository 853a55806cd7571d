#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace sys {

// A regular file's bytes mapped read-only into memory, read where they lie instead of
// copied into memory of the process's own (which would first be cleared, page by page).
// Should the file be cut short while it is mapped (its writer starts it again), the bytes
// past its new end read as zeros instead of stopping the program, and cut() says so.
class MappedFile {
  public:
    // Maps the first `size` bytes of the open file; nothing when the system does not map
    // it (an empty file, no room, no mapping on this system): the caller reads it instead.
    static std::optional<MappedFile> map(int fd, std::size_t size);

    MappedFile(MappedFile&& other) noexcept;
    // Takes the other's mapping; the other lets go of this one's when it goes.
    MappedFile& operator=(MappedFile&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(slot_, other.slot_);
        return *this;
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    std::string_view bytes() const { return {data_, size_}; }
    // Whether the file was cut short under the mapping: its bytes are then not the file's.
    bool cut() const;

  private:
    MappedFile(const char* data, std::size_t size, int slot)
        : data_(data), size_(size), slot_(slot) {}

    const char* data_ = nullptr;
    std::size_t size_ = 0;
    int slot_ = -1; // where the program's handler of faults finds it
};

} // namespace sys

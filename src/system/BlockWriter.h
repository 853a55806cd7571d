#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sys {

// Writes a page's pieces to a descriptor in large writes: pieces gather in a buffer of a
// few megabytes, and one larger than the room it gives goes straight from where it lies.
// With `writeBack`, each few megabytes written are handed to the disk at once, so that the
// flush at the end finds little left to do. Throws EWriteError naming `name`.
class BlockWriter {
  public:
    BlockWriter(int fd, std::string name, bool writeBack = false);
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;
    // Gives the buffer back to the thread for its next page; what is not flushed is lost.
    ~BlockWriter();

    void put(std::string_view bytes);
    // The most room() gives.
    static constexpr std::size_t kRoom = std::size_t{256} << 10;
    // Room for at least n bytes (n <= kRoom) written in place after what is gathered;
    // wrote(k) then adds the first k of them.
    char* room(std::size_t n);
    void wrote(std::size_t k) { used_ += k; }
    // Writes what is gathered; call it before the descriptor is flushed or closed.
    void flush();

  private:
    void send(std::string_view bytes);

    int fd_;
    std::string name_;
    bool writeBack_;
    std::uint64_t written_ = 0;
    std::uint64_t handedOver_ = 0; // bytes already handed to the disk
    std::string buffer_;
    std::size_t used_ = 0;
};

} // namespace sys

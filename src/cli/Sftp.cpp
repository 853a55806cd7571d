/*
 * Speaks the few SFTP requests needed to write, rename and remove files on a server, over one
 * channel of an SSH session. Packet builds a request and send puts its length in front; receive
 * takes one whole answer off the channel and Reader picks it apart. The constructor exchanges
 * versions first and notes the extensions the server names, which later decide how a rename is
 * asked for. Answers are matched to requests by id and in the order sent; one that does not fit
 * ends the work with kLost.
 */
#include "cli/Sftp.h"

#include <algorithm>
#include <deque>
#include <optional>

namespace cli {

namespace {

// Packet types and flags of SFTP version 3.
enum : unsigned char {
    kInit = 1,
    kVersion = 2,
    kOpen = 3,
    kClose = 4,
    kWrite = 6,
    kRemove = 13,
    kRename = 18,
    kStatus = 101,
    kHandle = 102,
    kExtended = 200,
};
constexpr std::uint32_t kOpenWrite = 0x02;
constexpr std::uint32_t kOpenCreate = 0x08;
constexpr std::uint32_t kOpenTruncate = 0x10;
constexpr std::uint32_t kAttributePermissions = 0x04;
constexpr std::uint32_t kStatusOk = 0;

// How long an answer may take before the connection counts as lost.
constexpr int kAnswerMs = 30'000;
// A page goes in pieces of this size, this many on their way at once.
constexpr std::size_t kPiece = 32 * 1024;
constexpr std::size_t kPiecesInFlight = 16;
// No answer of ours is near this; a longer one means the stream is out of step.
constexpr std::uint32_t kLongestAnswer = 1024 * 1024;

// Builds a request field by field: the order of the chained calls is the order on the wire. The
// length in front is left to send.
class Packet {
  public:
    explicit Packet(unsigned char type) { bytes_.push_back(static_cast<char>(type)); }
    Packet& u32(std::uint32_t v) {
        // Highest byte first, as SFTP wants: 32768 goes out as 00 00 80 00.
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes_.push_back(static_cast<char>((v >> shift) & 0xff));
        }
        return *this;
    }
    Packet& u64(std::uint64_t v) {
        u32(static_cast<std::uint32_t>(v >> 32));
        return u32(static_cast<std::uint32_t>(v & 0xffffffff));
    }
    // The length goes first, so the bytes may hold anything, zeros included.
    Packet& str(std::string_view s) {
        u32(static_cast<std::uint32_t>(s.size()));
        bytes_.append(s);
        return *this;
    }
    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

// Reads an answer it holds.
// GCC 12, optimising, takes a short answer's bytes (held inside the string) for unset.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
class Reader {
  public:
    explicit Reader(std::string data) : data_(std::move(data)) {}
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    unsigned char u8() { return static_cast<unsigned char>(take(1)[0]); }
    std::uint32_t u32() {
        std::uint32_t v = 0;
        for (const char c : take(4)) {
            v = (v << 8) | static_cast<unsigned char>(c);
        }
        return v;
    }
    std::string str() { return std::string(take(u32())); }
    bool done() const { return at_ == data_.size(); }

  private:
    std::string_view take(std::size_t n) {
        // at_ never passes the end, so the subtraction cannot wrap, even for a huge length claimed
        // by the server.
        if (n > data_.size() - at_) {
            throw SftpError(SftpError::kLost, "the SFTP server sent a short answer");
        }
        const std::string_view part = std::string_view(data_).substr(at_, n);
        at_ += n;
        return part;
    }
    std::string data_;
    std::size_t at_ = 0; // the first byte not yet read
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

} // namespace

Sftp::Sftp(ssh_session session) {
    channel_ = ssh_channel_new(session);
    if (channel_ == nullptr || ssh_channel_open_session(channel_) != SSH_OK ||
        ssh_channel_request_subsystem(channel_, "sftp") != SSH_OK) {
        // The text is copied out before the channel is freed.
        const std::string why = ssh_get_error(session);
        if (channel_ != nullptr) {
            ssh_channel_free(channel_);
        }
        throw SftpError(SftpError::kLost, "the server offers no SFTP: " + why);
    }
    try {
        // The one request without an id. With its length in front it is 00 00 00 05, 01, 00 00 00
        // 03.
        send(Packet(kInit).u32(3).bytes());
        Reader answer(receive());
        if (answer.u8() != kVersion) {
            throw SftpError(SftpError::kLost, "the SFTP server did not say its version");
        }
        answer.u32();
        while (!answer.done()) {
            // Read in a statement of its own: within one assignment the right side runs first, and
            // would take the name for the value.
            std::string name = answer.str();
            extensions_[std::move(name)] = answer.str();
        }
    } catch (...) {
        // A constructor that throws gets no destructor call, so the channel is freed here.
        ssh_channel_free(channel_);
        throw;
    }
}

Sftp::~Sftp() {
    ssh_channel_close(channel_);
    ssh_channel_free(channel_);
}

void Sftp::send(const std::string& packet) {
    std::string framed;
    for (int shift = 24; shift >= 0; shift -= 8) {
        framed.push_back(static_cast<char>((packet.size() >> shift) & 0xff));
    }
    framed += packet;
    for (std::size_t at = 0; at < framed.size();) {
        // The channel may take only part of the bytes; the loop goes on from where it stopped.
        const int n = ssh_channel_write(channel_, framed.data() + at,
                                        static_cast<std::uint32_t>(framed.size() - at));
        if (n <= 0) {
            throw SftpError(SftpError::kLost, "the connection was lost");
        }
        at += static_cast<std::size_t>(n);
    }
}

void Sftp::readExactly(char* into, std::size_t count) {
    while (count > 0) {
        // The time limit holds for each read, so a long answer that keeps arriving may take longer
        // in all.
        const int n = ssh_channel_read_timeout(channel_, into, static_cast<std::uint32_t>(count), 0,
                                               kAnswerMs);
        if (n <= 0) {
            throw SftpError(SftpError::kLost, ssh_channel_is_eof(channel_) != 0
                                                  ? "the connection was lost"
                                                  : "the server stopped answering");
        }
        into += n;
        count -= static_cast<std::size_t>(n);
    }
}

std::string Sftp::receive() {
    char length[4];
    readExactly(length, sizeof length);
    const std::uint32_t size = Reader(std::string(length, 4)).u32();
    // Checked before the body is allocated; a size of 0 would leave not even a type byte.
    if (size == 0 || size > kLongestAnswer) {
        throw SftpError(SftpError::kLost, "the SFTP server's answer is out of step");
    }
    std::string body(size, '\0');
    readExactly(body.data(), size);
    return body;
}

void Sftp::expectStatus(std::uint32_t id, std::string_view what) {
    Reader answer(receive());
    const unsigned char type = answer.u8();
    if (type != kStatus || answer.u32() != id) {
        throw SftpError(SftpError::kLost, "the SFTP server's answer is out of step");
    }
    const std::uint32_t code = answer.u32();
    if (code != kStatusOk) {
        // An empty text falls back to the number: code 4 gives "error 4".
        const std::string message = answer.str();
        throw SftpError(code, std::string(what) + ": " +
                                  (message.empty() ? "error " + std::to_string(code) : message));
    }
}

void Sftp::upload(const std::string& path, std::string_view bytes, std::uint32_t mode) {
    const std::uint32_t openId = nextId();
    send(Packet(kOpen)
             .u32(openId)
             .str(path)
             .u32(kOpenWrite | kOpenCreate | kOpenTruncate)
             .u32(kAttributePermissions)
             .u32(mode)
             .bytes());
    Reader opened(receive());
    const unsigned char type = opened.u8();
    // A handle and a status both carry the id right after the type, so it is checked before the
    // two are told apart.
    if (opened.u32() != openId) {
        throw SftpError(SftpError::kLost, "the SFTP server's answer is out of step");
    }
    if (type == kStatus) {
        const std::uint32_t code = opened.u32();
        throw SftpError(code, "cannot create " + path + ": " + opened.str());
    }
    if (type != kHandle) {
        throw SftpError(SftpError::kLost, "the SFTP server's answer is out of step");
    }
    const std::string handle = opened.str();
    // Every answer is read, even after a refusal, so the stream stays in step.
    std::deque<std::uint32_t> inFlight;
    std::optional<SftpError> refused;
    const auto answerOne = [&] {
        try {
            expectStatus(inFlight.front(), "cannot write " + path);
        } catch (const SftpError& e) {
            // After a lost connection no further answer can be matched, so this leaves upload at
            // once, without closing the file.
            if (e.code() == SftpError::kLost) {
                throw;
            }
            // The first refusal is kept; later ones often only follow from it.
            refused = refused ? refused : e;
        }
        inFlight.pop_front();
    };
    // 100000 bytes go as pieces at 0, 32768, 65536 and 98304, the last of 1696 bytes. With no
    // bytes the loop is skipped and an empty file remains.
    for (std::size_t at = 0; at < bytes.size() && !refused; at += kPiece) {
        inFlight.push_back(nextId());
        send(Packet(kWrite)
                 .u32(inFlight.back())
                 .str(handle)
                 .u64(at)
                 .str(bytes.substr(at, kPiece))
                 .bytes());
        // Of 20 pieces, 16 go out before the first answer is read, then one answer is read per
        // piece; the last 15 are read below.
        if (inFlight.size() >= kPiecesInFlight) {
            answerOne();
        }
    }
    while (!inFlight.empty()) {
        answerOne();
    }
    const std::uint32_t closeId = nextId();
    send(Packet(kClose).u32(closeId).str(handle).bytes());
    // The server may tell of a full disk only as the file closes.
    expectStatus(closeId, "cannot write " + path);
    // Reached only when the close succeeded: a failed close throws its own error first.
    if (refused) {
        throw *refused;
    }
}

void Sftp::remove(const std::string& path) {
    const std::uint32_t id = nextId();
    send(Packet(kRemove).u32(id).str(path).bytes());
    expectStatus(id, "cannot remove " + path);
}

void Sftp::rename(const std::string& from, const std::string& to) {
    const std::uint32_t id = nextId();
    if (renamesOver()) {
        // An extended request names itself between the id and the paths; its answer is a plain
        // status like the other's.
        send(Packet(kExtended).u32(id).str("posix-rename@openssh.com").str(from).str(to).bytes());
    } else {
        send(Packet(kRename).u32(id).str(from).str(to).bytes());
    }
    expectStatus(id, "cannot rename " + from + " to " + to);
}

} // namespace cli

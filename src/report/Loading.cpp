#include "report/LineList.h"

#include "report/LineText.h"
#include "report/Scan.h"
#include "system/Descriptors.h"
#include "system/Errors.h"
#include "system/MemoryAdvice.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <system_error>

namespace report {

namespace {

// Turns a stream of raw bytes into CR LF text, chunk by chunk, so that a CR at the end
// of one chunk still pairs with an LF at the start of the next. Given a check, it shows
// it every byte from 0x80 up as it goes, until the check fails: the text is read once.
class BreakNormalizer {
  public:
    // Given `starts`, it notes where each line after a break starts, as the line index
    // would: the text need not be read again to index it.
    BreakNormalizer(std::string& out, Utf8Check* check, std::uint64_t offset,
                    std::vector<std::uint32_t>* starts = nullptr)
        : out_(out), check_(check), starts_(starts), high_(check != nullptr), offset_(offset) {}

    // Returns false once a NUL ended the text; nulAt() then says where it was.
    bool feed(const char* p, std::size_t n) {
        std::size_t i = 0;
        if (check_) {
            i = check_->resume(p, n);
            out_.append(p, i);
            high_ = check_->valid();
        }
        // A piece's text is made in a buffer of its own and added to the text at once:
        // a report has a break every few dozen bytes, and each append has its cost. A
        // byte gives two at the most, and a CR left from the last piece two more.
        if (stage_.size() < 2 * n + 2) {
            stage_.resize(2 * n + 2);
        }
        char* const begin = stage_.data();
        char* w = begin;
        const std::size_t at = out_.size();
        const auto putBreak = [&] { w = breakAt(w, at + static_cast<std::size_t>(w - begin)); };
        bool more = true;
        while (i < n) {
            if (pendingCr_) {
                pendingCr_ = false;
                putBreak();
                if (p[i] == '\n') {
                    ++i;
                    continue;
                }
            }
            std::size_t j = i;
            for (;;) {
                j = static_cast<std::size_t>(findAny<'\0', '\r', '\n'>(p + j, p + n, high_) - p);
                if (j == n || static_cast<unsigned char>(p[j]) < 0x80) {
                    break;
                }
                j = check_->sequence(p, j, n);
                high_ = check_->valid();
            }
            std::memcpy(w, p + i, j - i);
            w += j - i;
            if (j == n) {
                break;
            }
            if (p[j] == '\0') {
                nulAt_ = offset_ + j;
                more = false;
                break;
            }
            if (p[j] == '\n') {
                putBreak();
            } else if (j + 1 < n && p[j + 1] == '\n') {
                putBreak();
                ++j;
            } else {
                pendingCr_ = true;
            }
            i = j + 1;
        }
        out_.append(begin, static_cast<std::size_t>(w - begin));
        if (!more) {
            return false;
        }
        offset_ += n;
        if (check_) {
            check_->advance(n);
        }
        return true;
    }

    void finish() {
        if (pendingCr_) {
            const std::size_t at = out_.size();
            out_.resize(at + kBreak.size());
            breakAt(out_.data() + at, at);
            pendingCr_ = false;
        }
        // A break at the very end starts no line.
        if (starts_ && !starts_->empty() && starts_->back() == out_.size()) {
            starts_->pop_back();
        }
    }

    std::uint64_t nulAt() const { return nulAt_; }

  private:
    // Writes a CR LF at w, which is byte `at` of the text, and notes the line after it;
    // returns where the next byte goes.
    char* breakAt(char* w, std::size_t at) {
        std::memcpy(w, kBreak.data(), kBreak.size());
        if (starts_) {
            starts_->push_back(static_cast<std::uint32_t>(at + kBreak.size()));
        }
        return w + kBreak.size();
    }

    std::string& out_;
    Utf8Check* check_;
    std::vector<std::uint32_t>* starts_;
    // While the text may still be UTF-8, bytes from 0x80 up stop the plain copy too.
    bool high_;
    std::uint64_t offset_; // of the next byte fed, in the file
    std::uint64_t nulAt_ = 0;
    bool pendingCr_ = false;
    std::string stage_;
};

// The byte-order marks, as the encodings' bytes for U+FEFF.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEMark = "\xFF\xFE";
constexpr std::string_view kUtf16BEMark = "\xFE\xFF";

} // namespace

std::string_view byteOrderMark(Reading reading) {
    switch (reading) {
    case Reading::Utf8:
        return kUtf8Mark;
    case Reading::Utf16LE:
        return kUtf16LEMark;
    case Reading::Utf16BE:
        return kUtf16BEMark;
    default:
        return {};
    }
}

ReadingStart readingStart(std::string_view start, Reading reading) {
    ReadingStart r;
    r.loaded.read = reading;
    if (reading == Reading::Guess) {
        r.loaded.why = Loaded::Why::ByteOrderMark;
        for (const Reading marked : {Reading::Utf8, Reading::Utf16LE, Reading::Utf16BE}) {
            if (start.starts_with(byteOrderMark(marked))) {
                r.loaded.read = marked;
                break;
            }
        }
    }
    const std::string_view mark = byteOrderMark(r.loaded.read);
    r.mark = start.starts_with(mark) ? mark.size() : 0;
    return r;
}

namespace {} // namespace

std::string normalizeBreaks(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    BreakNormalizer n(out, nullptr, 0);
    n.feed(bytes.data(), bytes.size());
    n.finish();
    return out;
}

Loaded LineList::loadFromFile(const std::string& path, std::size_t capacity, Reading reading) {
    const sys::UniqueFd fd = sys::openForReading(path);
    return loadFromFd(fd.get(), path, capacity, reading);
}

Loaded LineList::loadFromFd(int fd, const std::string& name, std::size_t capacity, Reading reading,
                            std::string_view readAlready) {
    capacity = std::min(capacity, kMaxText);
    const sys::FileStatus st = sys::statusOf(fd);
    if (st.error) {
        throw sys::EFOpenError(name, st.error);
    }
    if (st.directory) {
        throw sys::EFOpenError(name, std::make_error_code(std::errc::is_a_directory));
    }
    std::string out;
    std::size_t chunkSize = std::size_t{1} << 20;
    if (st.regular) {
        const auto size = static_cast<std::size_t>(st.size);
        out.reserve(roomForText(std::min(size, capacity)));
        sys::adviseLargeBuffer(out.data(), out.capacity());
        // A small report needs no large read buffer; one byte more sees the end at once.
        chunkSize = std::clamp<std::size_t>(size + 1, 4096, chunkSize);
    }
    std::string chunk(chunkSize, '\0');
    auto checkCapacity = [&] {
        if (out.size() > capacity) {
            throw sys::EInvalidOperation("Text exceeds memo capacity", name, std::error_code{},
                                         capacityLimit(capacity));
        }
    };

    // The first bytes decide; a pipe may hand over fewer than a byte-order mark at first.
    if (chunk.size() < readAlready.size()) {
        chunk.resize(readAlready.size());
    }
    readAlready.copy(chunk.data(), readAlready.size());
    std::size_t got = readAlready.size();
    while (got < kUtf8Mark.size()) {
        const std::size_t n = sys::readSome(fd, chunk.data() + got, chunk.size() - got, name);
        if (n == 0) {
            break;
        }
        got += n;
    }
    const ReadingStart begun = readingStart(std::string_view(chunk.data(), got), reading);
    Loaded loaded = begun.loaded;
    const std::size_t mark = begun.mark;
    const bool guessing = loaded.read == Reading::Guess;

    // A stream (a pipe, standard input) tells its size only at its end. Its bytes are held
    // as read, piece by piece, so that the text and the index get their room once, as for a
    // file, instead of doubling with the old and the new copy held at once. A piece with a
    // NUL, or enough to pass the capacity, ends the holding; the rest streams as before.
    std::vector<std::string> held;
    bool ended = false;
    std::uint64_t size = st.size; // as far as it is known before the text is made
    if (!st.regular) {
        std::uint64_t heldBytes = got;
        bool nul = std::memchr(chunk.data(), '\0', got) != nullptr;
        while (!nul && !ended && heldBytes <= capacity) {
            // Filled whole: a pipe hands over far less than a piece at a time.
            std::string piece(chunk.size(), '\0');
            const std::size_t filled = sys::readFull(fd, piece.data(), piece.size(), name);
            ended = filled < piece.size(); // a terminal would wait for another end if read again
            piece.resize(filled);
            nul = std::memchr(piece.data(), '\0', filled) != nullptr;
            heldBytes += filled;
            held.push_back(std::move(piece));
        }
        size = heldBytes;
        out.reserve(roomForText(std::min<std::uint64_t>(size, capacity)));
        sys::adviseLargeBuffer(out.data(), out.capacity());
    }
    std::vector<Offset> starts;
    if (st.regular || !held.empty()) {
        starts.reserve(roomForLines(std::min<std::uint64_t>(size, capacity)));
        sys::adviseLargeBuffer(starts.data(), starts.capacity() * sizeof(Offset));
    }
    starts.push_back(0);
    Utf8Check check;
    BreakNormalizer normalizer(out, guessing ? &check : nullptr, mark, &starts);
    std::optional<Utf16Decoder> utf16;
    if (loaded.read == Reading::Utf16LE || loaded.read == Reading::Utf16BE) {
        utf16.emplace(loaded.read == Reading::Utf16BE);
    }
    std::string decoded;
    std::optional<std::uint64_t> nulAt;
    auto consume = [&](const char* p, std::size_t n) {
        if (utf16) {
            decoded.clear();
            const bool more = utf16->feed(p, n, decoded);
            normalizer.feed(decoded.data(), decoded.size());
            if (!more) {
                nulAt = mark + utf16->nulAt();
            }
            return more;
        }
        if (!normalizer.feed(p, n)) {
            nulAt = normalizer.nulAt();
            return false;
        }
        return true;
    };

    std::uint64_t total = got;
    bool more = consume(chunk.data() + mark, got - mark);
    checkCapacity();
    for (std::string& piece : held) {
        total += piece.size();
        if (more) {
            more = consume(piece.data(), piece.size());
            checkCapacity();
        }
        std::string().swap(piece);
    }
    while (more && !ended) {
        const std::size_t n = sys::readSome(fd, chunk.data(), chunk.size(), name);
        if (n == 0) {
            break;
        }
        total += n;
        more = consume(chunk.data(), n);
        checkCapacity();
    }
    if (more && utf16) {
        decoded.clear();
        utf16->finish(decoded);
        normalizer.feed(decoded.data(), decoded.size());
    }
    normalizer.finish();
    checkCapacity();
    if (nulAt) {
        // What lies past the NUL is only counted: a file's size says it without reading.
        if (const sys::FileStatus now = sys::statusOf(fd); st.regular && !now.error) {
            total = std::max<std::uint64_t>(now.size, total);
            loaded.nul = Loaded::NulCut{*nulAt, total - *nulAt};
        } else {
            // A stream (a pipe, a device without end) is drained only so far: nothing past
            // the NUL is kept, so reading on would only make the count exact.
            const std::uint64_t limit = std::min<std::uint64_t>(capacity, kNulCountLimit);
            std::size_t n = ended ? 0 : 1;
            while (n > 0 && total - *nulAt < limit) {
                n = sys::readSome(fd, chunk.data(), chunk.size(), name);
                total += n;
            }
            loaded.nul = Loaded::NulCut{*nulAt, total - *nulAt, n > 0};
        }
    }
    if (guessing) {
        check.end();
        if (!check.valid()) {
            loaded.read = Reading::Windows1252;
            loaded.why = Loaded::Why::NotUtf8;
            loaded.faultAt = check.faultAt();
        } else {
            loaded.read = check.sawMultiByte() ? Reading::Utf8 : Reading::Windows1252;
            loaded.why = check.sawMultiByte() ? Loaded::Why::ValidUtf8 : Loaded::Why::Ascii;
        }
    }
    if (out.empty()) {
        starts.clear();
    }
    borrowed_ = {};
    text_ = std::move(out);
    starts_ = std::move(starts);
    indexed_ = true;
    encoding_ = loaded.read == Reading::Windows1252 ? Encoding::Windows1252 : Encoding::Utf8;
    return loaded;
}

std::string readFileUpTo(const std::string& path, std::size_t limit) {
    const sys::UniqueFd fd = sys::openForReading(path);
    if (const sys::FileStatus st = sys::statusOf(fd.get()); st.error || st.directory) {
        throw sys::EFOpenError(path, st.error ? st.error
                                              : std::make_error_code(std::errc::is_a_directory));
    }
    std::string bytes(limit + 1, '\0');
    bytes.resize(sys::readFull(fd.get(), bytes.data(), bytes.size(), path));
    return bytes;
}

} // namespace report

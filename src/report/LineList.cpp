#include "report/LineList.h"

#include "report/Errors.h"
#include "report/FileIo.h"
#include "report/LineText.h"
#include "report/Scan.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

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
        const auto putBreak = [&] {
            *w++ = '\r';
            *w++ = '\n';
            if (starts_) {
                starts_->push_back(
                    static_cast<std::uint32_t>(at + static_cast<std::size_t>(w - begin)));
            }
        };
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
            putBreak();
            pendingCr_ = false;
        }
        // A break at the very end starts no line.
        if (starts_ && !starts_->empty() && starts_->back() == out_.size()) {
            starts_->pop_back();
        }
    }

    std::uint64_t nulAt() const { return nulAt_; }

  private:
    void putBreak() {
        out_ += kBreak;
        if (starts_) {
            starts_->push_back(static_cast<std::uint32_t>(out_.size()));
        }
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

// Why a text is refused: the limit it would exceed.
std::string capacityLimit(std::size_t capacity) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    return "the limit is " + (capacity != 0 && capacity % kMiB == 0
                                  ? std::to_string(capacity / kMiB) + " MiB"
                                  : std::to_string(capacity) + " bytes");
}

// The byte-order marks, as the encodings' bytes for U+FEFF.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEMark = "\xFF\xFE";
constexpr std::string_view kUtf16BEMark = "\xFE\xFF";

std::string_view markOf(Reading reading) {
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

} // namespace

std::size_t roomForPage(std::size_t size) {
    return size + size / 16 + 4096;
}

std::string normalizeBreaks(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    BreakNormalizer n(out, nullptr, 0);
    n.feed(bytes.data(), bytes.size());
    n.finish();
    return out;
}

LineList::LineList(std::string text, Encoding encoding)
    : text_(std::move(text)), indexed_(false), encoding_(encoding) {}

void LineList::reindex() const {
    if (text_.size() > kMaxText) {
        throw EInvalidOperation("Text exceeds memo capacity", {}, 0, capacityLimit(kMaxText));
    }
    indexed_ = true;
    starts_.clear();
    if (text_.empty()) {
        return;
    }
    // Report lines are rarely shorter than this; reserving saves regrowing the index.
    starts_.reserve(text_.size() / 48 + 1);
    adviseLargeBuffer(starts_.data(), starts_.capacity() * sizeof(Offset));
    const char* base = text_.data();
    const std::size_t size = text_.size();
    starts_.push_back(0);
    forEachOf<'\n'>(base, size, [&](std::size_t lf) {
        if (lf > 0 && base[lf - 1] == '\r' && lf + 1 < size) {
            starts_.push_back(static_cast<Offset>(lf + 1));
        }
    });
}

bool LineList::trailingBreak() const {
    return text_.size() >= 2 && text_.compare(text_.size() - 2, 2, kBreak) == 0;
}

void LineList::insert(std::size_t i, std::string_view s) {
    index();
    const bool lineExists = i < count() || text_.empty() || trailingBreak();
    if (s.find('\n') != std::string_view::npos) {
        // A string holding breaks adds several lines; count them the slow way.
        if (lineExists) {
            text_.insert(startOf(i), std::string(s) + std::string(kBreak));
        } else {
            text_.append(kBreak).append(s);
        }
        reindex();
        return;
    }
    if (lineExists) {
        const std::size_t at = startOf(i);
        text_.insert(at, s.size() + kBreak.size(), '\0');
        std::memcpy(text_.data() + at, s.data(), s.size());
        std::memcpy(text_.data() + at + s.size(), kBreak.data(), kBreak.size());
        const std::size_t grown = s.size() + kBreak.size();
        for (std::size_t k = i; k < starts_.size(); ++k) {
            starts_[k] += static_cast<Offset>(grown);
        }
        starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(i), static_cast<Offset>(at));
    } else {
        const std::size_t at = text_.size() + kBreak.size();
        text_.append(kBreak).append(s);
        // An empty line appended this way only leaves a trailing break: no new line.
        if (!s.empty()) {
            starts_.push_back(static_cast<Offset>(at));
        }
    }
}

void LineList::remove(std::size_t i) {
    const std::size_t begin = index()[i];
    // The last line without a break after it goes alone; the break before it stays.
    const std::size_t end = startOf(i + 1);
    text_.erase(begin, end - begin);
    starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(i));
    for (std::size_t k = i; k < starts_.size(); ++k) {
        starts_[k] -= static_cast<Offset>(end - begin);
    }
}

void LineList::clear() {
    text_.clear();
    starts_.clear();
    indexed_ = true;
}

void LineList::setText(std::string text) {
    text_ = std::move(text);
    indexed_ = false;
}

std::string LineList::takeText() {
    std::string text = std::move(text_);
    clear();
    return text;
}

void LineList::removeLines(
    const std::function<bool(std::size_t&, std::size_t&)>& next,
    const std::function<void(std::size_t, std::size_t, std::string_view)>& taken) {
    const std::size_t lines = count();
    char* data = text_.data();
    std::size_t written = 0;
    std::size_t linesWritten = 0;
    std::size_t line = 0;
    auto keep = [&](std::size_t upTo) {
        const std::size_t from = startOf(line);
        const std::size_t to = startOf(upTo);
        const std::size_t shift = from - written;
        if (shift > 0) {
            std::memmove(data + written, data + from, to - from);
        }
        for (; line < upTo; ++line) {
            starts_[linesWritten++] = static_cast<Offset>(starts_[line] - shift);
        }
        written += to - from;
    };
    std::size_t first = 0;
    std::size_t n = 0;
    bool removed = false;
    while (next(first, n)) {
        if (n == 0) {
            continue;
        }
        removed = true;
        keep(first);
        // Every earlier move wrote below this stretch: its bytes are still in place.
        if (taken) {
            const std::size_t from = startOf(first);
            taken(first, n, std::string_view(data + from, startOf(first + n) - from));
        }
        line = first + n;
    }
    if (!removed) {
        return;
    }
    keep(lines);
    text_.resize(written);
    starts_.resize(linesWritten);
}

Loaded LineList::loadFromFile(const std::string& path, std::size_t capacity, Reading reading) {
    UniqueFd fd;
    do {
        fd = UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    } while (!fd && errno == EINTR);
    if (!fd) {
        throw EFOpenError(path, errno);
    }
    return loadFromFd(fd.get(), path, capacity, reading);
}

Loaded LineList::loadFromFd(int fd, const std::string& name, std::size_t capacity,
                            Reading reading) {
    capacity = std::min(capacity, kMaxText);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        throw EFOpenError(name, errno);
    }
    if (S_ISDIR(st.st_mode)) {
        throw EFOpenError(name, EISDIR);
    }
    std::string out;
    std::size_t chunkSize = std::size_t{1} << 20;
    if (S_ISREG(st.st_mode)) {
        const auto size = static_cast<std::size_t>(st.st_size);
        out.reserve(roomForPage(std::min(size, capacity)));
        adviseLargeBuffer(out.data(), out.capacity());
        // A small report needs no large read buffer; one byte more sees the end at once.
        chunkSize = std::clamp<std::size_t>(size + 1, 4096, chunkSize);
    }
    std::string chunk(chunkSize, '\0');
    auto readSome = [&](char* into, std::size_t room) {
        for (;;) {
            const ssize_t n = ::read(fd, into, room);
            if (n >= 0) {
                return static_cast<std::size_t>(n);
            }
            if (errno != EINTR) {
                throw EFOpenError(name, errno);
            }
        }
    };
    auto checkCapacity = [&] {
        if (out.size() > capacity) {
            throw EInvalidOperation("Text exceeds memo capacity", name, 0, capacityLimit(capacity));
        }
    };

    // The first bytes decide; a pipe may hand over fewer than a byte-order mark at first.
    std::size_t got = 0;
    while (got < kUtf8Mark.size()) {
        const std::size_t n = readSome(chunk.data() + got, chunk.size() - got);
        if (n == 0) {
            break;
        }
        got += n;
    }
    const std::string_view head(chunk.data(), got);
    Loaded loaded;
    loaded.read = reading;
    if (reading == Reading::Guess) {
        loaded.why = Loaded::Why::ByteOrderMark;
        for (const Reading marked : {Reading::Utf8, Reading::Utf16LE, Reading::Utf16BE}) {
            if (head.starts_with(markOf(marked))) {
                loaded.read = marked;
                break;
            }
        }
    }
    // A byte-order mark is not text; one that names another encoding than the one the
    // caller chose is, as that encoding reads it.
    const std::size_t mark = head.starts_with(markOf(loaded.read)) ? markOf(loaded.read).size() : 0;
    const bool guessing = loaded.read == Reading::Guess;

    std::vector<Offset> starts;
    if (S_ISREG(st.st_mode)) {
        starts.reserve(static_cast<std::size_t>(st.st_size) / 48 + 1);
        adviseLargeBuffer(starts.data(), starts.capacity() * sizeof(Offset));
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
    while (more) {
        const std::size_t n = readSome(chunk.data(), chunk.size());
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
        struct stat now {};
        if (S_ISREG(st.st_mode) && ::fstat(fd, &now) == 0) {
            total = std::max<std::uint64_t>(static_cast<std::uint64_t>(now.st_size), total);
        } else {
            for (std::size_t n = 1; n > 0 && total - *nulAt < kMaxText; total += n) {
                n = readSome(chunk.data(), chunk.size());
            }
        }
        loaded.nul = Loaded::NulCut{*nulAt, total - *nulAt};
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
    text_ = std::move(out);
    starts_ = std::move(starts);
    indexed_ = true;
    encoding_ = loaded.read == Reading::Windows1252 ? Encoding::Windows1252 : Encoding::Utf8;
    return loaded;
}

} // namespace report

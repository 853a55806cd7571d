#include "report/LineList.h"

#include "report/LineText.h"
#include "report/Scan.h"
#include "system/Errors.h"
#include "system/MemoryAdvice.h"

#include <cstring>

namespace report {

std::string capacityLimit(std::size_t capacity) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    return "the limit is " + (capacity != 0 && capacity % kMiB == 0
                                  ? std::to_string(capacity / kMiB) + " MiB"
                                  : std::to_string(capacity) + " bytes");
}

std::size_t roomForText(std::size_t size) {
    return 2 * size; // a lone CR or LF becomes CR LF; UTF-16 gives at most 3 bytes for 2
}

std::size_t roomForLines(std::size_t size) {
    return size + 1; // each break a byte at least
}

LineList::LineList(std::string text, Encoding encoding)
    : text_(std::move(text)), indexed_(false), encoding_(encoding) {}

LineList LineList::borrowed(std::string_view bytes, std::vector<std::uint32_t> starts,
                            Encoding encoding) {
    LineList list;
    // An empty view still marks the list as borrowed.
    list.borrowed_ = bytes.data() != nullptr ? bytes : std::string_view("", 0);
    list.starts_ = std::move(starts);
    list.encoding_ = encoding;
    return list;
}

void LineList::ownText() {
    if (!isBorrowed()) {
        return;
    }
    std::string text = normalizeBreaks(borrowed_);
    borrowed_ = {};
    setText(std::move(text));
}

LineList LineList::slice(std::size_t first, std::size_t count) const {
    std::string text;
    for (std::size_t i = first; i < first + count; ++i) {
        text.append(fullLine(i)).append(kBreak);
    }
    return LineList(std::move(text), encoding_);
}

void LineList::reindex() const {
    if (text_.size() > kMaxText) {
        throw sys::EInvalidOperation("Text exceeds memo capacity", {}, std::error_code{},
                                     capacityLimit(kMaxText));
    }
    indexed_ = true;
    starts_.clear();
    if (text_.empty()) {
        return;
    }
    // Every line ends in a two-byte break: room for that many never moves the index.
    starts_.reserve(text_.size() / 2 + 1);
    sys::adviseLargeBuffer(starts_.data(), starts_.capacity() * sizeof(Offset));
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
    return isBorrowed() ? borrowed_.ends_with('\n') : text_.ends_with(kBreak);
}

void LineList::insert(std::size_t i, std::string_view s) {
    ownText();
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

void LineList::clear() {
    borrowed_ = {};
    text_.clear();
    starts_.clear();
    indexed_ = true;
}

void LineList::setText(std::string text) {
    borrowed_ = {};
    text_ = std::move(text);
    indexed_ = false;
}

std::string LineList::takeText() {
    ownText();
    std::string text = std::move(text_);
    clear();
    return text;
}

void LineList::removeLines(
    const std::function<bool(std::size_t&, std::size_t&)>& next,
    const std::function<void(std::size_t, std::size_t, std::string_view)>& taken) {
    ownText();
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

void LineList::putBack(const std::vector<Stretch>& stretches, std::string_view bytes) {
    if (stretches.empty()) {
        return;
    }
    ownText();
    index();
    const std::size_t shortened = text_.size();
    const std::size_t keptLines = starts_.size();
    std::size_t linesBefore = 0; // the lines of the stretches before this one
    for (const Stretch& s : stretches) {
        linesBefore += s.lines.count;
    }
    text_.resize(shortened + bytes.size());
    starts_.resize(keptLines + linesBefore);
    char* data = text_.data();
    std::size_t keptEnd = shortened; // the kept bytes and lines not moved yet end here
    std::size_t keptLinesEnd = keptLines;
    std::size_t before = bytes.size(); // the bytes of the stretches before this one
    for (auto s = stretches.rbegin(); s != stretches.rend(); ++s) {
        before -= s->bytes;
        linesBefore -= s->lines.count;
        // The kept text after this stretch moves up past it, and the stretch goes in.
        const std::size_t keptFrom = s->at - before;
        std::memmove(data + s->at + s->bytes, data + keptFrom, keptEnd - keptFrom);
        std::memcpy(data + s->at, bytes.data() + before, s->bytes);
        keptEnd = keptFrom;
        const std::size_t keptFirst = s->lines.first - linesBefore;
        const auto shift = static_cast<Offset>(before + s->bytes);
        for (std::size_t k = keptLinesEnd; k-- > keptFirst;) {
            starts_[k + linesBefore + s->lines.count] = starts_[k] + shift;
        }
        keptLinesEnd = keptFirst;
        // The stretch's own lines start at it and after each of its breaks.
        std::size_t line = s->lines.first;
        starts_[line++] = static_cast<Offset>(s->at);
        const char* piece = data + s->at;
        forEachOf<'\n'>(piece, s->bytes, [&](std::size_t lf) {
            if (lf > 0 && piece[lf - 1] == '\r' && line < s->lines.end()) {
                starts_[line++] = static_cast<Offset>(s->at + lf + 1);
            }
        });
    }
}

} // namespace report

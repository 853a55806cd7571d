#include "report/FindHeading.h"

#include "report/DeleteHeaders.h"
#include "report/LineText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace report {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A line's shape: each run of digits one '0', each run of spaces one ' ', both ends
// trimmed; with the numbers the digit runs held. "Page 7 of 89" and "  Page 10 of 89"
// have one shape.
void shapeOf(std::string_view line, std::string& shape, std::vector<std::uint64_t>* numbers) {
    shape.clear();
    if (numbers) {
        numbers->clear();
    }
    std::size_t i = 0;
    while (i < line.size()) {
        if (isBlank(line[i])) {
            while (i < line.size() && isBlank(line[i])) {
                ++i;
            }
            if (!shape.empty() && i < line.size()) {
                shape += ' ';
            }
        } else if (isDigit(line[i])) {
            std::uint64_t value = 0;
            while (i < line.size() && isDigit(line[i])) {
                // Saturates: a page number is never that large, a long digit run is no
                // page number.
                value = value > UINT64_MAX / 16
                            ? UINT64_MAX
                            : value * 10 + static_cast<std::uint64_t>(line[i] - '0');
                ++i;
            }
            shape += '0';
            if (numbers) {
                numbers->push_back(value);
            }
        } else {
            shape += line[i++];
        }
    }
}

// Every page heading is printed within the report's first lines (page 1's or page 2's
// copy, for pages of up to about this many lines): only lines equal to one of these can
// be furniture.
constexpr std::size_t kCandidateLines = 1000;

// A cheap sieve before the full lookup: the length and the bytes at both ends. Lines
// that can equal no candidate are mostly told apart without reading them whole.
class Sieve {
  public:
    void add(std::string_view line) { bits_[slot(line)] = true; }
    bool mayHold(std::string_view line) const { return bits_[slot(line)]; }

  private:
    static constexpr std::size_t kBits = std::size_t{1} << 16;
    static std::size_t slot(std::string_view line) {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        const std::size_t n = std::min<std::size_t>(8, line.size());
        std::memcpy(&head, line.data(), n);
        std::memcpy(&tail, line.data() + line.size() - n, n);
        const std::uint64_t mixed =
            (head * 0x9E3779B97F4A7C15u) ^ (tail * 0xC2B2AE3D27D4EB4Fu) ^ line.size();
        return static_cast<std::size_t>((mixed ^ (mixed >> 29)) * 0xBF58476D1CE4E5B9u >> 48);
    }

    std::vector<bool> bits_ = std::vector<bool>(kBits, false);
};

// Lines that are equal (or of one shape) share a group; the occurrences of each group of
// two or more lines that holds one of the candidate lines, in line order. Blank lines
// belong to none.
struct Groups {
    std::vector<std::vector<std::uint32_t>> at;
};

// keyOf(line, key) sets the line's key; a sieve on the line's own bytes is used only when
// equal keys mean equal lines.
template <class Key, class KeyOf>
Groups groupLines(const LineList& report, KeyOf keyOf, bool sieveLines) {
    const std::size_t n = report.count();
    std::unordered_map<Key, std::uint32_t> ids;
    Sieve sieve;
    Key key{};
    for (std::size_t i = 0; i < std::min(n, kCandidateLines); ++i) {
        const std::string_view line = report.line(i);
        if (!isBlank(line)) {
            keyOf(line, key);
            ids.emplace(key, static_cast<std::uint32_t>(ids.size()));
            sieve.add(line);
        }
    }
    Groups groups;
    groups.at.resize(ids.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view line = report.line(i);
        if (sieveLines && !sieve.mayHold(line)) {
            continue;
        }
        keyOf(line, key);
        if (const auto found = ids.find(key); found != ids.end() && !isBlank(line)) {
            groups.at[found->second].push_back(static_cast<std::uint32_t>(i));
        }
    }
    // Ids were given in the order of each group's first line.
    std::erase_if(groups.at, [](const auto& at) { return at.size() < 2; });
    return groups;
}

// A group whose occurrences are spaced like pages: its later pages' copies, and page 1's
// own when page 1 prints it.
struct Pages {
    std::vector<std::size_t> later;
    std::optional<std::size_t> first;
    bool formFed = false;
};

class Finder {
  public:
    explicit Finder(const LineList& report) : report_(report), n_(report.count()) {
        // The form feed nearest above each line, for reports that break pages with one.
        lastFeed_.resize(n_);
        std::size_t last = SIZE_MAX;
        for (std::size_t i = 0; i < n_; ++i) {
            if (report.line(i).find('\f') != std::string_view::npos) {
                last = i;
            }
            lastFeed_[i] = last;
        }
    }

    std::optional<PageHeading> find() {
        std::optional<PageHeading> best = search(groupLines<std::string_view>(
            report_, [](std::string_view line, std::string_view& key) { key = line; }, true));
        if (!best) {
            // Furniture whose every line counts the pages: group lines by shape.
            best = search(groupLines<std::string>(
                report_,
                [](std::string_view line, std::string& key) { shapeOf(line, key, nullptr); },
                false));
        }
        return best;
    }

  private:
    enum class Kind { Differs, Same, Blank, Counter };

    std::optional<PageHeading> search(const Groups& groups) {
        std::optional<PageHeading> best;
        std::vector<PageHeading> built;
        for (const std::vector<std::uint32_t>& at : groups.at) {
            const std::optional<Pages> pages = spacedLikePages(at.data(), at.data() + at.size());
            if (!pages || covered(built, pages->later)) {
                continue;
            }
            std::optional<PageHeading> block = extend(*pages);
            if (!block) {
                continue;
            }
            const std::size_t lines = block->copies.size() * block->length;
            if (!best || lines > best->copies.size() * best->length) {
                best = block;
            }
            built.push_back(std::move(*block));
        }
        return best;
    }

    // Whether the group's copies lie on the pages of a block already built, inside it or
    // within a heading's length of it: the same furniture seen from another of its lines,
    // which would only be found again.
    static bool covered(const std::vector<PageHeading>& built, const std::vector<std::size_t>& at) {
        // The lines of one block come close together in group order: the last few
        // blocks built are the ones to look at, which keeps the search linear.
        const std::size_t recent = std::min<std::size_t>(built.size(), 8);
        for (auto b = built.end() - static_cast<std::ptrdiff_t>(recent); b != built.end(); ++b) {
            const std::vector<std::size_t>& c = b->copies;
            if (c.size() == at.size() && at.front() - c.front() == at.back() - c.back() &&
                at.front() + kMaxHeadingLines >= c.front() &&
                at.front() < c.front() + b->length + kMaxHeadingLines) {
                return true;
            }
        }
        return false;
    }

    std::optional<Pages> spacedLikePages(const std::uint32_t* begin,
                                         const std::uint32_t* end) const {
        const std::size_t c = static_cast<std::size_t>(end - begin);
        // Page 1's copy, when it is one: near the top, or well before the next copy.
        const std::size_t gap = c >= 3 ? begin[2] - begin[1] : begin[1] - begin[0];
        Pages pages;
        if (begin[0] < std::max(kFirstCandidateLine, gap / 2)) {
            pages.first = begin[0];
            ++begin;
        }
        pages.later.assign(begin, end);
        const std::vector<std::size_t>& at = pages.later;
        if (at.empty() || at.front() < kFirstCandidateLine) {
            return std::nullopt;
        }
        pages.formFed = afterFormFeeds(pages);
        if (pages.formFed) {
            return pages;
        }
        if (at.size() == 1) {
            // One later page: no longer than the first, and page 1 prints the heading
            // too. The block must then show more than a table's repeat (see extend).
            if (!pages.first || *pages.first >= kFirstCandidateLine + kMaxHeadingLines) {
                return std::nullopt;
            }
            const std::size_t page = at.front() - pages.first.value_or(0);
            if (page < kMinPageLines || n_ - at.front() > page + tolerance(page)) {
                return std::nullopt;
            }
            return pages;
        }
        std::size_t shortest = SIZE_MAX;
        std::size_t longest = 0;
        for (std::size_t k = 1; k < at.size(); ++k) {
            shortest = std::min(shortest, at[k] - at[k - 1]);
            longest = std::max(longest, at[k] - at[k - 1]);
        }
        if (shortest < kMinPageLines || longest - shortest > tolerance(longest)) {
            return std::nullopt;
        }
        // Through the whole report: page 1 as long as the others (where page 1 prints no
        // copy, its page runs up to the first later copy's heading), the last no longer.
        const std::size_t slack = tolerance(longest);
        if (pages.first) {
            const std::size_t firstPage = at.front() - *pages.first;
            if (firstPage > longest + slack || firstPage + slack < shortest) {
                return std::nullopt;
            }
        } else if (at.front() + slack < shortest || at.front() > longest + kMaxHeadingLines) {
            return std::nullopt;
        }
        if (n_ - at.back() > longest + slack) {
            return std::nullopt;
        }
        return pages;
    }

    static std::size_t tolerance(std::size_t page) { return std::max<std::size_t>(2, page / 10); }

    // Each later copy follows a form feed of its own, close above it.
    bool afterFormFeeds(const Pages& pages) const {
        std::size_t previous = pages.first.value_or(SIZE_MAX);
        for (const std::size_t at : pages.later) {
            const std::size_t feed = lastFeed_[at];
            if (feed == SIZE_MAX || at - feed >= kMaxHeadingLines ||
                (previous != SIZE_MAX && feed <= previous)) {
                return false;
            }
            previous = at;
        }
        return true;
    }

    // How the lines at one offset from each sample copy compare: every later page's, or
    // with a single later page, page 1's and that page's.
    Kind kindAt(const std::vector<std::size_t>& samples, std::ptrdiff_t offset,
                bool firstPageSample) {
        const auto lineAt = [&](std::size_t copy) {
            return report_.line(
                static_cast<std::size_t>(static_cast<std::ptrdiff_t>(copy) + offset));
        };
        const std::string_view first = lineAt(samples.front());
        bool same = true;
        bool blank = isBlank(first);
        for (std::size_t k = 1; k < samples.size() && (same || blank); ++k) {
            const std::string_view line = lineAt(samples[k]);
            same = same && line == first;
            blank = blank && isBlank(line);
        }
        if (blank) {
            return Kind::Blank;
        }
        if (same) {
            return Kind::Same;
        }
        if (firstPageSample) {
            // Page 1 may indent its copy differently.
            shapeOf(first, shape_, &numbers_);
            before_ = numbers_;
            shapeOf(lineAt(samples[1]), otherShape_, &numbers_);
            if (shape_ == otherShape_ && numbers_ == before_) {
                return Kind::Same;
            }
        }
        // A page number: one shape on every page and a number that counts up by one from
        // each page to the next.
        shapeOf(first, shape_, &numbers_);
        std::vector<bool> counts(numbers_.size(), true);
        for (std::size_t k = 1; k < samples.size(); ++k) {
            before_ = numbers_;
            shapeOf(lineAt(samples[k]), otherShape_, &numbers_);
            if (otherShape_ != shape_) {
                return Kind::Differs;
            }
            for (std::size_t r = 0; r < counts.size(); ++r) {
                counts[r] = counts[r] && before_[r] != UINT64_MAX && numbers_[r] == before_[r] + 1;
            }
        }
        return std::find(counts.begin(), counts.end(), true) != counts.end() ? Kind::Counter
                                                                             : Kind::Differs;
    }

    std::optional<PageHeading> extend(const Pages& pages) {
        const std::vector<std::size_t>& at = pages.later;
        std::size_t limit = kMaxHeadingLines;
        for (std::size_t k = 1; k < at.size(); ++k) {
            limit = std::min(limit, at[k] - at[k - 1] - 1);
        }
        // Never into lines 0 to 13, nor into page 1's own copy.
        std::size_t floor = kFirstCandidateLine;
        if (pages.first) {
            floor = std::max(floor, *pages.first + 1);
        }
        std::size_t maxUp = at.front() - floor;
        std::size_t maxDown = n_ - 1 - at.back();
        std::vector<std::size_t> samples = at;
        const bool withFirst = at.size() == 1 && pages.first.has_value();
        if (at.size() == 1) {
            if (!pages.first) {
                // Nothing to compare the one copy with: its line alone.
                maxUp = maxDown = 0;
            } else {
                samples.insert(samples.begin(), *pages.first);
                maxUp = std::min(maxUp, *pages.first);
                maxDown = std::min(maxDown, at.front() - *pages.first - 1);
            }
        }

        const Kind anchor = samples.size() == 1 ? Kind::Same : kindAt(samples, 0, withFirst);
        if (anchor != Kind::Same && anchor != Kind::Counter) {
            return std::nullopt;
        }
        std::vector<Kind> above;
        std::vector<Kind> below;
        while (above.size() < maxUp && 1 + above.size() + below.size() < limit) {
            const Kind k =
                kindAt(samples, -static_cast<std::ptrdiff_t>(above.size() + 1), withFirst);
            if (k == Kind::Differs) {
                break;
            }
            above.push_back(k);
        }
        while (below.size() < maxDown && 1 + above.size() + below.size() < limit) {
            const Kind k =
                kindAt(samples, static_cast<std::ptrdiff_t>(below.size() + 1), withFirst);
            if (k == Kind::Differs) {
                break;
            }
            below.push_back(k);
        }
        // Trailing blank lines below stay with the rows they separate.
        while (!below.empty() && below.back() == Kind::Blank) {
            below.pop_back();
        }

        std::vector<Kind> kinds(above.rbegin(), above.rend());
        const std::size_t anchorAt = kinds.size();
        kinds.push_back(anchor);
        kinds.insert(kinds.end(), below.begin(), below.end());

        PageHeading found;
        found.length = kinds.size();
        for (const std::size_t a : at) {
            found.copies.push_back(a - anchorAt);
        }
        describe(found, kinds, anchorAt);
        if (at.size() == 1 && !pages.formFed &&
            (!showsAPage(found, kinds) || *pages.first - anchorAt >= kFirstCandidateLine)) {
            // A single later copy of a block that page 1 does not print at its top is a
            // section printed twice, not a page.
            return std::nullopt;
        }
        if (pages.first && found.heading.count > 0) {
            const std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(found.heading.first) -
                                         static_cast<std::ptrdiff_t>(anchorAt);
            const std::ptrdiff_t from =
                std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(*pages.first) + shift);
            const std::ptrdiff_t to =
                std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(found.copies.front()),
                                         static_cast<std::ptrdiff_t>(*pages.first) + shift +
                                             static_cast<std::ptrdiff_t>(found.heading.count));
            if (to > from) {
                found.firstPage =
                    LineSpan{static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)};
            }
        }
        return found;
    }

    // The heading: the run of lines printed alike that holds the anchor, without blank
    // lines at its ends. Lines printed alike above it, past a blank or page-number line,
    // end the page before.
    static void describe(PageHeading& found, const std::vector<Kind>& kinds, std::size_t anchorAt) {
        std::size_t top = anchorAt;
        std::size_t bottom = anchorAt;
        if (kinds[anchorAt] == Kind::Same) {
            while (top > 0 && (kinds[top - 1] == Kind::Same || kinds[top - 1] == Kind::Blank)) {
                --top;
            }
            while (bottom + 1 < kinds.size() &&
                   (kinds[bottom + 1] == Kind::Same || kinds[bottom + 1] == Kind::Blank)) {
                ++bottom;
            }
            while (kinds[top] == Kind::Blank) {
                ++top;
            }
            while (kinds[bottom] == Kind::Blank) {
                --bottom;
            }
        }
        found.heading = LineSpan{top, bottom - top + 1};
        for (std::size_t o = 0; o < kinds.size(); ++o) {
            if (kinds[o] == Kind::Counter) {
                found.pageNumbers.push_back(o);
            }
        }
        std::size_t footerEnd = top;
        while (footerEnd > 0 && kinds[footerEnd - 1] != Kind::Same) {
            --footerEnd;
        }
        std::size_t footerStart = footerEnd;
        while (footerStart > 0 && kinds[footerStart - 1] != Kind::Counter) {
            --footerStart;
        }
        while (footerStart < footerEnd && kinds[footerStart] == Kind::Blank) {
            ++footerStart;
        }
        if (footerEnd > 0 && footerEnd < top) {
            found.footer = LineSpan{footerStart, footerEnd - footerStart};
        }
    }

    // A single later copy is a page's only when it shows more than a table's own
    // repeat: a page number, or three different lines.
    bool showsAPage(const PageHeading& found, const std::vector<Kind>& kinds) const {
        if (!found.pageNumbers.empty()) {
            return true;
        }
        std::vector<std::string_view> lines;
        for (std::size_t o = 0; o < kinds.size(); ++o) {
            if (kinds[o] == Kind::Same) {
                lines.push_back(report_.line(found.copies.front() + o));
            }
        }
        std::sort(lines.begin(), lines.end());
        return std::unique(lines.begin(), lines.end()) - lines.begin() >= 3;
    }

    const LineList& report_;
    std::size_t n_;
    std::vector<std::size_t> lastFeed_;
    std::string shape_;
    std::string otherShape_;
    std::vector<std::uint64_t> numbers_;
    std::vector<std::uint64_t> before_;
};

} // namespace

std::optional<PageHeading> FindHeading(const LineList& report) {
    if (report.count() <= kFirstCandidateLine) {
        return std::nullopt;
    }
    return Finder(report).find();
}

Removal RemovalOf(const LineList& report, const PageHeading& found) {
    // Each line of the block: its part, from the top down.
    std::vector<Reason> parts(found.length, Reason::Heading);
    for (std::size_t o = 0; o < found.heading.first; ++o) {
        parts[o] = Reason::PageBreak;
    }
    for (std::size_t o = found.footer.first; o < found.footer.first + found.footer.count; ++o) {
        parts[o] = Reason::Footer;
    }
    for (const std::size_t o : found.pageNumbers) {
        parts[o] = Reason::PageNumber;
    }
    Removal removal(report.count(), Reason::Heading);
    for (const std::size_t copy : found.copies) {
        for (std::size_t o = 0; o < found.length;) {
            std::size_t end = o + 1;
            while (end < found.length && parts[end] == parts[o]) {
                ++end;
            }
            removal.take(copy + o, end - o, parts[o]);
            o = end;
        }
        removal.addCopy();
    }
    return removal;
}

void RemoveHeadings(LineList& report, const PageHeading& found) {
    Remove(report, RemovalOf(report, found));
}

} // namespace report

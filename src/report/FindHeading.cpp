#include "report/FindHeading.h"

#include "report/DeleteHeaders.h"
#include "report/LineText.h"

#include <algorithm>
#include <cctype>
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

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Where a line's runs of digits are.
struct DigitRun {
    std::size_t begin = 0;
    std::size_t end = 0;
};

void digitRunsOf(std::string_view line, std::vector<DigitRun>& runs) {
    runs.clear();
    for (std::size_t i = 0; i < line.size();) {
        if (isDigit(line[i])) {
            const std::size_t begin = i;
            while (i < line.size() && isDigit(line[i])) {
                ++i;
            }
            runs.push_back({begin, i});
        } else {
            ++i;
        }
    }
}

std::optional<std::uint64_t> valueOf(std::string_view digits) {
    if (digits.size() > 18) {
        return std::nullopt; // no page number is that long
    }
    std::uint64_t v = 0;
    for (const char c : digits) {
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return v;
}

// Whether b is a with one number grown by one and every other character the same: the
// spaces next to that number and at the line's ends may differ in number, as a wider
// number or a page's own indentation shifts them. `run` (which of the line's numbers
// counts) is found on the first pair and held to on the others; SIZE_MAX: not found yet.
bool countsOn(std::string_view a, std::string_view b, std::size_t& run, std::vector<DigitRun>& ra,
              std::vector<DigitRun>& rb) {
    digitRunsOf(a, ra);
    digitRunsOf(b, rb);
    if (ra.size() != rb.size() || ra.empty()) {
        return false;
    }
    std::size_t changed = SIZE_MAX;
    for (std::size_t k = 0; k < ra.size(); ++k) {
        if (a.substr(ra[k].begin, ra[k].end - ra[k].begin) !=
            b.substr(rb[k].begin, rb[k].end - rb[k].begin)) {
            if (changed != SIZE_MAX) {
                return false; // two numbers change: results, not a page count
            }
            changed = k;
        }
    }
    if (changed == SIZE_MAX || (run != SIZE_MAX && run != changed)) {
        return false;
    }
    const DigitRun& x = ra[changed];
    const DigitRun& y = rb[changed];
    const auto va = valueOf(a.substr(x.begin, x.end - x.begin));
    const auto vb = valueOf(b.substr(y.begin, y.end - y.begin));
    if (!va || !vb || *vb != *va + 1 ||
        trimmed(a.substr(0, x.begin)) != trimmed(b.substr(0, y.begin)) ||
        trimmed(a.substr(x.end)) != trimmed(b.substr(y.end))) {
        return false;
    }
    run = changed;
    return true;
}

// A line that says nothing but a page's number: its words only "page", "pg" or "p",
// and "of" (as in "Page 3 of 12"). Any other word makes it a line of the report, such as
// "Heat 3" or "Section 4".
bool readsAsPageNumber(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size()) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (!std::isalpha(c)) {
            ++i;
            continue;
        }
        std::string word;
        while (i < line.size() && std::isalpha(static_cast<unsigned char>(line[i]))) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
            ++i;
        }
        if (word != "page" && word != "pg" && word != "p" && word != "of") {
            return false;
        }
    }
    return true;
}

// A group whose occurrences may be page starts: its later pages' copies, and page 1's
// own when page 1 prints it.
struct Pages {
    std::vector<std::size_t> later;
    std::optional<std::size_t> first;
    bool formFed = false;
};

class Finder {
  public:
    explicit Finder(const LineList& report) : report_(report), n_(report.count()) {}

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

    // The lines around each copy, as extend finds them.
    struct Block {
        std::vector<Kind> kinds;
        std::size_t anchorAt = 0;
        bool counts() const {
            return std::find(kinds.begin(), kinds.end(), Kind::Counter) != kinds.end();
        }
    };

    std::optional<PageHeading> search(const Groups& groups) {
        std::optional<PageHeading> best;
        std::vector<PageHeading> built;
        for (const std::vector<std::uint32_t>& at : groups.at) {
            std::optional<PageHeading> block = pagesOf(at, built);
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

    static std::size_t tolerance(std::size_t page) { return std::max<std::size_t>(2, page / 10); }

    // The page furniture a group of lines shows, if its occurrences are spaced like pages
    // and the lines around them make a page's heading.
    std::optional<PageHeading> pagesOf(const std::vector<std::uint32_t>& at,
                                       const std::vector<PageHeading>& built) {
        Pages pages;
        // Page 1's copy, when it is one: near the top, or well before the next copy.
        const std::size_t gap = at.size() >= 3 ? at[2] - at[1] : at[1] - at[0];
        std::size_t from = 0;
        if (at[0] < std::max(kFirstCandidateLine, gap / 2)) {
            pages.first = at[0];
            from = 1;
        }
        pages.later.assign(at.begin() + static_cast<std::ptrdiff_t>(from), at.end());
        if (pages.later.empty() || pages.later.front() < kFirstCandidateLine) {
            return std::nullopt;
        }
        pages.formFed = afterFormFeeds(pages);
        if (!pages.formFed) {
            // A printed page holds at least kMinPageLines lines: copies closer than that
            // are not pages, and the part from there on prints no page heading.
            std::vector<std::size_t>& later = pages.later;
            std::size_t k = 1;
            while (k < later.size() && later[k] - later[k - 1] >= kMinPageLines) {
                ++k;
            }
            later.resize(k);
            if (later.front() < pages.first.value_or(0) + kMinPageLines) {
                return std::nullopt;
            }
        }
        if (covered(built, pages.later)) {
            return std::nullopt;
        }
        std::optional<Block> block = extend(pages);
        if (!block) {
            return std::nullopt;
        }
        if (!pages.formFed && !block->counts()) {
            // Without a page number or a form feed, only a heading with a title shows
            // pages, and only pages of one length: where page 1 prints it at its top,
            // pages may end a little early (where a section ends).
            const bool topOfPageOne =
                pages.first && *pages.first < kFirstCandidateLine + kMaxHeadingLines;
            const std::size_t before = pages.later.size();
            evenPrefix(pages.later, topOfPageOne ? 4 : 10);
            if (pages.later.size() != before) {
                block = extend(pages);
                if (!block) {
                    return std::nullopt;
                }
            }
            if (!titled(pages.later.front(), *block) || !evenlyPaged(pages)) {
                return std::nullopt;
            }
        }
        return describe(pages, *block);
    }

    // Cuts the copies to the longest run from the first whose gaps differ by at most
    // 1/part of the longest (and at least 2 lines).
    static void evenPrefix(std::vector<std::size_t>& later, std::size_t part) {
        std::size_t shortest = SIZE_MAX;
        std::size_t longest = 0;
        std::size_t k = 1;
        for (; k < later.size(); ++k) {
            const std::size_t g = later[k] - later[k - 1];
            const std::size_t lo = std::min(shortest, g);
            const std::size_t hi = std::max(longest, g);
            if (hi - lo > std::max<std::size_t>(2, hi / part)) {
                break;
            }
            shortest = lo;
            longest = hi;
        }
        later.resize(k);
    }

    // Pages of one length, with no page number to count them: page 1 as long as the
    // others, and enough pages to show it.
    bool evenlyPaged(const Pages& pages) const {
        const std::vector<std::size_t>& at = pages.later;
        if (at.size() == 1) {
            // One later page, no longer than the first, and page 1 prints the heading at
            // its top too.
            if (!pages.first || *pages.first >= kFirstCandidateLine + kMaxHeadingLines) {
                return false;
            }
            const std::size_t page = at.front() - *pages.first;
            return n_ - at.front() <= page + tolerance(page);
        }
        std::size_t shortest = SIZE_MAX;
        std::size_t longest = 0;
        for (std::size_t k = 1; k < at.size(); ++k) {
            shortest = std::min(shortest, at[k] - at[k - 1]);
            longest = std::max(longest, at[k] - at[k - 1]);
        }
        const std::size_t slack = std::max(tolerance(longest), longest - shortest);
        if (pages.first) {
            const std::size_t firstPage = at.front() - *pages.first;
            return firstPage <= longest + slack && firstPage + slack >= shortest;
        }
        // Page 1 prints no copy of its own: three later pages at least, the first a
        // page from the top (page 1 may print a longer title of its own).
        return at.size() >= 3 && at.front() + slack >= shortest &&
               at.front() <= longest + kMaxHeadingLines;
    }

    // Each later copy follows a form feed of its own, close above it.
    bool afterFormFeeds(const Pages& pages) const {
        std::size_t previous = pages.first.value_or(SIZE_MAX);
        for (const std::size_t at : pages.later) {
            bool fed = false;
            for (std::size_t l = at + 1; l-- > 0 && l + kMaxHeadingLines > at;) {
                if (previous != SIZE_MAX && l <= previous) {
                    break;
                }
                if (report_.line(l).find('\f') != std::string_view::npos) {
                    fed = true;
                    break;
                }
            }
            if (!fed) {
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
        // A page number: one number on the line grows by one from each page to the next,
        // and nothing else changes.
        std::size_t run = SIZE_MAX;
        for (std::size_t k = 1; k < samples.size(); ++k) {
            if (!countsOn(lineAt(samples[k - 1]), lineAt(samples[k]), run, runsA_, runsB_)) {
                return Kind::Differs;
            }
        }
        return Kind::Counter;
    }

    std::optional<Block> extend(const Pages& pages) {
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
                return std::nullopt; // nothing to compare the one copy with
            }
            samples.insert(samples.begin(), *pages.first);
            maxUp = std::min(maxUp, *pages.first);
            maxDown = std::min(maxDown, at.front() - *pages.first - 1);
        }

        Block block;
        const Kind anchor = kindAt(samples, 0, withFirst);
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
        block.kinds.assign(above.rbegin(), above.rend());
        block.anchorAt = block.kinds.size();
        block.kinds.push_back(anchor);
        block.kinds.insert(block.kinds.end(), below.begin(), below.end());

        // A line that recurs alone is no page heading: the heading holds two lines printed
        // alike or counting the pages, or its one line says nothing but the page number.
        std::size_t printed = 0;
        for (const Kind k : block.kinds) {
            printed += k == Kind::Same || k == Kind::Counter ? 1 : 0;
        }
        if (printed < 2 && (anchor != Kind::Counter || !readsAsPageNumberOrTitled(at.front()))) {
            return std::nullopt;
        }
        return block;
    }

    // A lone page-number line: nothing but the number and the word "page", or a title
    // that ends with "Page N".
    bool readsAsPageNumberOrTitled(std::size_t line) const {
        const std::string_view text = trimmed(report_.line(line));
        if (readsAsPageNumber(text)) {
            return true;
        }
        std::string lower;
        for (const char c : text) {
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        const std::size_t page = lower.rfind("page");
        return page != std::string::npos && (page == 0 || isBlank(lower[page - 1])) &&
               readsAsPageNumber(std::string_view(lower).substr(page));
    }

    // Three different lines printed alike on every page: a page's heading with its
    // title, more than a table's own column and rule lines.
    bool titled(std::size_t copy, const Block& block) const {
        std::vector<std::string_view> lines;
        for (std::size_t o = 0; o < block.kinds.size(); ++o) {
            if (block.kinds[o] == Kind::Same) {
                lines.push_back(report_.line(copy - block.anchorAt + o));
            }
        }
        std::sort(lines.begin(), lines.end());
        return std::unique(lines.begin(), lines.end()) - lines.begin() >= 3;
    }

    // The found furniture, its parts named: the heading is the run of lines printed alike
    // that holds the anchor, without blank lines at its ends; lines printed alike above
    // it, past a blank or page-number line, end the page before.
    PageHeading describe(const Pages& pages, const Block& block) const {
        const std::vector<Kind>& kinds = block.kinds;
        const std::size_t anchorAt = block.anchorAt;
        PageHeading found;
        found.length = kinds.size();
        for (const std::size_t a : pages.later) {
            found.copies.push_back(a - anchorAt);
        }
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

    const LineList& report_;
    std::size_t n_;
    std::string shape_;
    std::string otherShape_;
    std::vector<std::uint64_t> numbers_;
    std::vector<std::uint64_t> before_;
    std::vector<DigitRun> runsA_;
    std::vector<DigitRun> runsB_;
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

LineList HeadingLines(const LineList& report, const PageHeading& found) {
    return report.slice(found.copies.front() + found.heading.first, found.heading.count);
}

} // namespace report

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

// A letter of a word: ASCII letters, and every byte of a letter beyond ASCII.
bool isLetter(char c) {
    return isAsciiLetter(c) || static_cast<unsigned char>(c) >= 0x80;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameWord(std::string_view word, std::string_view lowerCase) {
    if (word.size() != lowerCase.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (lower(word[i]) != lowerCase[i]) {
            return false;
        }
    }
    return true;
}

// The words that name a page in the languages reports are printed in; accented ones in
// UTF-8 and in Windows-1252, small and capital.
constexpr std::string_view kPageWords[] = {
    "page",      "pg",        "pag",   "pagina", "p\xc3\xa1gina", "p\xc3\x81gina",
    "p\xe1gina", "p\xc1gina", "seite", "side",   "sida",          "sivu",
    "strona",    "str",       "oldal", "blad",   "bladzijde",     "feuille",
    "folio",     "hoja",      "sayfa", "strana", "stran",         "pagine"};

// The words between a page number and the count of pages ("of 12", "di 12", "von 12").
constexpr std::string_view kOfWords[] = {"of", "di", "von", "de", "sur", "av",
                                         "af", "z",  "van", "od", "fra", "aus"};

bool isPageWord(std::string_view word) {
    // Most words are told apart by their first letter.
    const char c = lower(word.front());
    if (c != 'p' && c != 's' && c != 'o' && c != 'b' && c != 'f' && c != 'h') {
        return false;
    }
    return std::any_of(std::begin(kPageWords), std::end(kPageWords),
                       [word](std::string_view w) { return sameWord(word, w); });
}

bool isOfWord(std::string_view word) {
    return std::any_of(std::begin(kOfWords), std::end(kOfWords),
                       [word](std::string_view w) { return sameWord(word, w); });
}

// The end of the run of digits from `at` (at itself when there is none).
std::size_t digitsEnd(std::string_view s, std::size_t at) {
    while (at < s.size() && isDigit(s[at])) {
        ++at;
    }
    return at;
}

std::uint64_t valueOf(std::string_view digits) {
    std::uint64_t v = 0;
    for (const char c : digits) {
        // Saturates: no page number is that large.
        v = v > UINT64_MAX / 16 ? UINT64_MAX : v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return v;
}

// A line as pages are compared: both ends trimmed, each run of blanks one space, the
// page number, dates and times masked.
struct Comparable {
    std::string text;
    // Whether it holds a page number, the first one's value, and where the page
    // number's words are in `text`.
    bool numbered = false;
    std::uint64_t number = 0;
    std::size_t formFrom = 0;
    std::size_t formTo = 0;
};

class Reader {
  public:
    void read(std::string_view line, Comparable& out) {
        fold(line);
        out.text.clear();
        out.numbered = false;
        out.number = 0;
        if (standsAlone(out)) {
            return;
        }
        const std::string_view s = folded_;
        std::size_t i = 0;
        while (i < s.size()) {
            const char c = s[i];
            if (isDigit(c) && (i == 0 || !isDigit(s[i - 1]))) {
                if (const std::size_t end = dateEnd(s, i); end != i) {
                    out.text += "<date>";
                    i = end;
                } else if (const std::size_t stop = timeEnd(s, i); stop != i) {
                    out.text += "<time>";
                    i = stop;
                } else {
                    const std::size_t e = digitsEnd(s, i);
                    out.text.append(s.substr(i, e - i));
                    i = e;
                }
            } else if (isLetter(c) && (i == 0 || !isLetter(s[i - 1]))) {
                std::size_t e = i;
                while (e < s.size() && isLetter(s[e])) {
                    ++e;
                }
                const std::string_view word = s.substr(i, e - i);
                const std::size_t from = out.text.size();
                out.text.append(word);
                i = e;
                if (isPageWord(word)) {
                    i = pageNumberAfter(s, i, from, out);
                }
            } else {
                out.text += c;
                ++i;
            }
        }
    }

  private:
    void fold(std::string_view line) {
        folded_.clear();
        for (std::size_t i = 0; i < line.size();) {
            if (isBlank(line[i])) {
                while (i < line.size() && isBlank(line[i])) {
                    ++i;
                }
                if (!folded_.empty() && i < line.size()) {
                    folded_ += ' ';
                }
            } else {
                folded_ += line[i++];
            }
        }
    }

    static void setNumber(Comparable& out, std::string_view digits, std::size_t from) {
        if (!out.numbered) {
            out.numbered = true;
            out.number = valueOf(digits);
            out.formFrom = from;
        }
    }

    // "- N -", "N/M", "N of M" as the whole line.
    bool standsAlone(Comparable& out) const {
        const std::string_view s = folded_;
        std::size_t i = 0;
        const auto skipSpace = [&] {
            if (i < s.size() && s[i] == ' ') {
                ++i;
            }
        };
        if (s.size() >= 3 && s.front() == '-' && s.back() == '-') {
            i = 1;
            skipSpace();
            const std::size_t e = digitsEnd(s, i);
            if (e == i) {
                return false;
            }
            const std::string_view digits = s.substr(i, e - i);
            i = e;
            skipSpace();
            if (i + 1 != s.size()) {
                return false;
            }
            out.text = "- # -";
            setNumber(out, digits, 0);
            out.formTo = out.text.size();
            return true;
        }
        const std::size_t e = digitsEnd(s, 0);
        if (e == 0) {
            return false;
        }
        i = e;
        skipSpace();
        std::string join;
        if (i < s.size() && s[i] == '/') {
            join = "/";
            ++i;
        } else {
            std::size_t w = i;
            while (w < s.size() && isLetter(s[w])) {
                ++w;
            }
            if (w == i || w >= s.size() || s[w] != ' ' || !isOfWord(s.substr(i, w - i))) {
                return false;
            }
            join += ' ';
            join.append(s.substr(i, w - i));
            join += ' ';
            i = w;
        }
        skipSpace();
        const std::size_t f = digitsEnd(s, i);
        if (f == i || f != s.size()) {
            return false;
        }
        out.text.assign(1, '#');
        out.text += join;
        out.text += '#';
        setNumber(out, s.substr(0, e), 0);
        out.formTo = out.text.size();
        return true;
    }

    // After a page word: its number ("Page 7", "Pg. 7", "Seite: 7") and the count of
    // pages ("of 12", "/12"), masked.
    static std::size_t pageNumberAfter(std::string_view s, std::size_t i, std::size_t from,
                                       Comparable& out) {
        std::size_t k = i;
        if (k < s.size() && (s[k] == '.' || s[k] == ':' || s[k] == '#')) {
            ++k;
        }
        if (k < s.size() && s[k] == ' ') {
            ++k;
        }
        const std::size_t e = digitsEnd(s, k);
        if (e == k || (e < s.size() && (isLetter(s[e]) || s[e] == ':'))) {
            return i;
        }
        out.text.append(s.substr(i, k - i));
        out.text += '#';
        setNumber(out, s.substr(k, e - k), from);
        k = e;
        // The count of pages.
        std::size_t m = k;
        if (m < s.size() && s[m] == ' ') {
            ++m;
        }
        std::size_t w = m;
        if (w < s.size() && s[w] == '/') {
            ++w;
        } else {
            while (w < s.size() && isLetter(s[w])) {
                ++w;
            }
            if (w == m || !isOfWord(s.substr(m, w - m))) {
                w = m;
            }
        }
        if (w != m) {
            std::size_t d = w;
            if (d < s.size() && s[d] == ' ') {
                ++d;
            }
            const std::size_t f = digitsEnd(s, d);
            if (f != d && (f == s.size() || !isLetter(s[f]))) {
                out.text.append(s.substr(k, d - k));
                out.text += '#';
                k = f;
            }
        }
        out.formTo = out.text.size();
        return k;
    }

    // 3/18/00, 2010-04-25, 25.04.2010: the end of a date from `at`, or at.
    static std::size_t dateEnd(std::string_view s, std::size_t at) {
        std::size_t a = digitsEnd(s, at);
        if (a - at > 4 || a >= s.size() || (s[a] != '/' && s[a] != '-' && s[a] != '.')) {
            return at;
        }
        const char sep = s[a];
        const std::size_t b = digitsEnd(s, a + 1);
        if (b == a + 1 || b - a - 1 > 2 || b >= s.size() || s[b] != sep) {
            return at;
        }
        const std::size_t c = digitsEnd(s, b + 1);
        if (c - b - 1 < 2 || c - b - 1 > 4) {
            return at;
        }
        return c;
    }

    // 7:04PM, 11:25 AM, 10:32:07: the end of a time of day from `at`, or at.
    static std::size_t timeEnd(std::string_view s, std::size_t at) {
        const std::size_t h = digitsEnd(s, at);
        if (h - at > 2 || h >= s.size() || s[h] != ':') {
            return at;
        }
        std::size_t m = digitsEnd(s, h + 1);
        if (m - h - 1 != 2) {
            return at;
        }
        if (m < s.size() && s[m] == ':' && digitsEnd(s, m + 1) == m + 3) {
            m += 3;
        }
        std::size_t p = m < s.size() && s[m] == ' ' ? m + 1 : m;
        if (p + 1 < s.size() && (lower(s[p]) == 'a' || lower(s[p]) == 'p') &&
            lower(s[p + 1]) == 'm' && (p + 2 == s.size() || !isLetter(s[p + 2]))) {
            m = p + 2;
        }
        return m;
    }

    std::string folded_;
};

// Whether a line may be a page number standing alone: a short line opening with a number
// or a dash ("- 7 -", "7/12", "7 of 12").
bool mayStandAlone(std::string_view line) {
    std::size_t first = 0;
    while (first < line.size() && isBlank(line[first])) {
        ++first;
    }
    std::size_t last = line.size();
    while (last > first && isBlank(line[last - 1])) {
        --last;
    }
    return first < last && last - first <= 24 && (isDigit(line[first]) || line[first] == '-');
}

// Whether a line may print a page number: a page word, or a line that may stand alone.
// Reads the line once, building nothing.
bool mayNumberPage(std::string_view line) {
    if (mayStandAlone(line)) {
        return true;
    }
    // Blanks are no letters: the words are looked for in the line as it stands.
    const std::size_t last = line.size();
    for (std::size_t i = 0; i < last;) {
        if (!isLetter(line[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < last && isLetter(line[i])) {
            ++i;
        }
        if (i - start >= 2 && i - start <= 10 && isPageWord(line.substr(start, i - start))) {
            return true;
        }
    }
    return false;
}

// Page-number lines are looked for among lines like those of the report's first lines:
// page 1's or page 2's number is printed there, on pages of up to about this many lines.
constexpr std::size_t kCandidateLines = 2000;
// A page holds its furniture and a line at least.
constexpr std::size_t kMinPageLines = 3;

// Where the evidence of pages is: each later page's line, and page 1's own.
struct Anchors {
    PageEvidence evidence = PageEvidence::PageNumber;
    std::vector<std::uint32_t> later;
    std::optional<std::size_t> first;
    std::string form;
};

// How the lines at one offset from each page's evidence compare.
enum class Kind : std::uint8_t { End, Differs, Blank, Same, Counter };

bool printed(Kind k) {
    return k == Kind::Same || k == Kind::Counter;
}

class Finder {
  public:
    explicit Finder(const LineList& report) : report_(report), n_(report.count()) {}

    std::optional<PageHeading> find() {
        for (int step = 0; step < 3; ++step) {
            std::optional<Anchors> anchors = step == 0   ? pageNumbers()
                                             : step == 1 ? formFeeds()
                                                         : openingAgain();
            if (!anchors) {
                continue;
            }
            bool rowsAlike = false;
            std::optional<PageHeading> found = furniture(*anchors, rowsAlike);
            if (found || rowsAlike) {
                // A run alike beyond a page's furniture is the report's rows printed
                // again: nothing goes.
                return found;
            }
        }
        return std::nullopt;
    }

  private:
    // The page-number lines that count the pages: lines of one form, the number masked,
    // whose number counts by one or starts again from 1, at least a page apart.
    std::optional<Anchors> pageNumbers() {
        struct Count {
            std::vector<std::uint32_t> at;
            std::uint64_t last = 0;
            bool dead = false;
            std::string form;
            std::string word; // its page word as printed; empty for a line standing alone
        };
        // What a line must hold to be of a form still counting.
        struct Sighted {
            std::vector<std::string> words;
            bool alone = false;
            bool none() const { return words.empty() && !alone; }
            bool mayBe(std::string_view line) const {
                if (alone && mayStandAlone(line)) {
                    return true;
                }
                return std::any_of(words.begin(), words.end(), [line](const std::string& w) {
                    return line.find(w) != std::string_view::npos;
                });
            }
        };
        const auto sightedOf = [](const std::unordered_map<std::string, Count>& all) {
            Sighted sighted;
            for (const auto& [key, c] : all) {
                if (c.dead) {
                    continue;
                }
                if (c.word.empty()) {
                    sighted.alone = true;
                } else if (std::find(sighted.words.begin(), sighted.words.end(), c.word) ==
                           sighted.words.end()) {
                    sighted.words.push_back(c.word);
                }
            }
            return sighted;
        };
        std::unordered_map<std::string, Count> counts;
        // Past the first lines only lines of a form already seen count: such a line prints
        // that form's page word as it stands, or stands alone as a short number line. The
        // rest, nearly every line of a long report, are passed over without reading them.
        Sighted sighted;
        bool sightedKnown = false;
        for (std::size_t i = 0; i < n_; ++i) {
            const std::string_view line = report_.line(i);
            if (i >= kCandidateLines) {
                if (!sightedKnown) {
                    sighted = sightedOf(counts);
                    sightedKnown = true;
                }
                if (sighted.none()) {
                    break;
                }
                if (!sighted.mayBe(line)) {
                    continue;
                }
            }
            if (!mayNumberPage(line)) {
                continue;
            }
            reader_.read(line, a_);
            if (!a_.numbered) {
                continue;
            }
            auto it = counts.find(a_.text);
            if (it == counts.end()) {
                if (i >= kCandidateLines) {
                    continue;
                }
                it = counts.emplace(a_.text, Count{}).first;
                it->second.form = formOf(a_);
                it->second.word = pageWordOf(a_);
            }
            Count& c = it->second;
            if (c.dead) {
                continue;
            }
            if (!c.at.empty() &&
                (i - c.at.back() < kMinPageLines || (a_.number != c.last + 1 && a_.number != 1))) {
                c.dead = true;
                c.at = {};
                sightedKnown = false;
                continue;
            }
            c.at.push_back(static_cast<std::uint32_t>(i));
            c.last = a_.number;
        }
        const Count* best = nullptr;
        for (const auto& [key, c] : counts) {
            if (!c.dead && c.at.size() >= 2 &&
                (!best || c.at.size() > best->at.size() ||
                 (c.at.size() == best->at.size() && c.at.front() < best->at.front()))) {
                best = &c;
            }
        }
        if (!best) {
            return std::nullopt;
        }
        Anchors anchors;
        anchors.form = best->form;
        anchors.later = best->at;
        splitFirst(anchors);
        return anchors;
    }

    // The page word of a page-number line as printed; empty for a line that stands alone.
    static std::string pageWordOf(const Comparable& c) {
        std::size_t e = c.formFrom;
        while (e < c.formTo && isLetter(c.text[e])) {
            ++e;
        }
        return c.text.substr(c.formFrom, e - c.formFrom);
    }

    // The page number's words as printed, its numbers N and M.
    static std::string formOf(const Comparable& c) {
        std::string form = c.text.substr(c.formFrom, c.formTo - c.formFrom);
        bool first = true;
        for (char& ch : form) {
            if (ch == '#') {
                ch = first ? 'N' : 'M';
                first = false;
            }
        }
        return form;
    }

    // Page 1's own line, when page 1 prints it: within its first lines, nearer the top
    // than the next page's (a footer ends page 1 instead).
    static void splitFirst(Anchors& anchors) {
        const std::vector<std::uint32_t>& at = anchors.later;
        if (!at.empty() && at.front() < kFirstCandidateLine &&
            (at.size() == 1 || 2 * std::size_t{at.front()} < at[1] - at.front())) {
            anchors.first = anchors.later.front();
            anchors.later.erase(anchors.later.begin());
        }
    }

    std::optional<Anchors> formFeeds() const {
        Anchors anchors;
        anchors.evidence = PageEvidence::FormFeed;
        // One search of the report's bytes rather than one a line: form feeds are few.
        const std::string_view bytes = report_.bytes();
        for (std::size_t i = 0; i < n_;) {
            const std::size_t from = report_.offsetOf(i);
            const void* const hit = std::memchr(bytes.data() + from, '\f', bytes.size() - from);
            if (hit == nullptr) {
                break;
            }
            const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - bytes.data());
            // The line holding it: the last one to start at or before it.
            std::size_t lo = i;
            std::size_t hi = n_;
            while (hi - lo > 1) {
                const std::size_t mid = lo + (hi - lo) / 2;
                (report_.offsetOf(mid) <= at ? lo : hi) = mid;
            }
            // As the line is read: its first kReadLimit bytes.
            if (at - report_.offsetOf(lo) < LineList::kReadLimit &&
                (anchors.later.empty() || lo - anchors.later.back() >= kMinPageLines)) {
                anchors.later.push_back(static_cast<std::uint32_t>(lo));
            }
            i = lo + 1;
        }
        splitFirst(anchors);
        if (anchors.later.empty()) {
            return std::nullopt;
        }
        if (!anchors.first) {
            anchors.first = 0; // page 1 starts with the report
        }
        return anchors;
    }

    // The next line after `i` that is not blank, within a few lines; n_ when none is.
    std::size_t nextPrinted(std::size_t i) const {
        for (std::size_t j = i + 1; j < n_ && j <= i + 5; ++j) {
            if (!isBlank(report_.line(j))) {
                return j;
            }
        }
        return n_;
    }

    static char firstPrinted(std::string_view line) {
        for (const char c : line) {
            if (!isBlank(c)) {
                return isDigit(c) ? '0' : c;
            }
        }
        return '\0';
    }

    // firstPrinted of line i, read from the report's bytes without finding the line's end:
    // a line's break is no letter of it.
    char leadOf(std::size_t i) const {
        const std::string_view bytes = report_.bytes();
        const std::size_t from = report_.offsetOf(i);
        const std::size_t end = std::min(report_.offsetOf(i + 1), from + LineList::kReadLimit);
        for (std::size_t p = from; p < end; ++p) {
            const char c = bytes[p];
            if (!isBlank(c)) {
                return c == '\r' || c == '\n' ? '\0' : isDigit(c) ? '0' : c;
            }
        }
        return '\0';
    }

    // The report's opening lines (its first two printed lines) printed again further on.
    std::optional<Anchors> openingAgain() {
        std::size_t f0 = 0;
        while (f0 < n_ && f0 < kCandidateLines && isBlank(report_.line(f0))) {
            ++f0;
        }
        if (f0 >= n_) {
            return std::nullopt;
        }
        const std::size_t f1 = nextPrinted(f0);
        if (f1 >= n_) {
            return std::nullopt;
        }
        // Words or numbers: a table's rule lines open no report.
        const auto says = [](std::string_view line) {
            return std::any_of(line.begin(), line.end(),
                               [](char c) { return isLetter(c) || isDigit(c); });
        };
        if (!says(report_.line(f0)) || !says(report_.line(f1))) {
            return std::nullopt;
        }
        Comparable o0;
        Comparable o1;
        reader_.read(report_.line(f0), o0);
        reader_.read(report_.line(f1), o1);
        const char lead = firstPrinted(report_.line(f0));
        Anchors anchors;
        anchors.evidence = PageEvidence::OpeningBlock;
        anchors.first = f0;
        // Lines equal to the opening's as printed need no reading.
        const auto alike = [this](std::string_view line, std::string_view opening,
                                  const Comparable& read) {
            if (line == opening) {
                return true;
            }
            reader_.read(line, a_);
            return a_.text == read.text;
        };
        const std::string_view line0 = report_.line(f0);
        const std::string_view line1 = report_.line(f1);
        for (std::size_t i = f1 + 1; i < n_; ++i) {
            if (leadOf(i) != lead || !alike(report_.line(i), line0, o0)) {
                continue;
            }
            const std::size_t j = nextPrinted(i);
            if (j >= n_) {
                break;
            }
            if (!alike(report_.line(j), line1, o1)) {
                continue;
            }
            const std::size_t previous = anchors.later.empty() ? f0 : anchors.later.back();
            if (i - previous >= kMinPageLines) {
                anchors.later.push_back(static_cast<std::uint32_t>(i));
            }
            i = j;
        }
        if (anchors.later.empty()) {
            return std::nullopt;
        }
        return anchors;
    }

    // The samples compared: every later page's evidence, or with one later page, page
    // 1's and that page's.
    struct Samples {
        const std::uint32_t* at = nullptr;
        std::size_t size = 0;
        std::size_t lo = 0; // the first line the first may reach; the others, past the one before
        std::uint32_t pair[2] = {0, 0};
    };

    // How the lines at `offset` from each sample compare. Above the evidence every
    // sample must reach the line; below, the last may run past the report's end.
    Kind kindAt(const Samples& s, std::ptrdiff_t offset) {
        std::size_t reached = 0;
        bool same = true;
        bool numbered = false;
        for (std::size_t k = 0; k < s.size; ++k) {
            const std::ptrdiff_t l = static_cast<std::ptrdiff_t>(s.at[k]) + offset;
            const std::ptrdiff_t lo = static_cast<std::ptrdiff_t>(k == 0 ? s.lo : s.at[k - 1] + 1);
            const std::ptrdiff_t hi = k + 1 < s.size ? static_cast<std::ptrdiff_t>(s.at[k + 1]) - 1
                                                     : static_cast<std::ptrdiff_t>(n_) - 1;
            if (l < lo || l > hi) {
                if (offset < 0 || k + 1 < s.size) {
                    return Kind::End;
                }
                continue;
            }
            const std::string_view line = report_.line(static_cast<std::size_t>(l));
            if (reached == 0) {
                reference_ = line;
                reader_.read(line, a_);
                numbered = a_.numbered;
            } else if (line != reference_) {
                reader_.read(line, b_);
                same = same && b_.text == a_.text;
                if (!same) {
                    return Kind::Differs;
                }
            }
            ++reached;
        }
        if (reached < 2) {
            return Kind::End;
        }
        if (a_.text.empty()) {
            return Kind::Blank;
        }
        return numbered ? Kind::Counter : Kind::Same;
    }

    // The furniture the pages share around their evidence; rowsAlike when the run alike
    // goes on past what a page's furniture can be.
    std::optional<PageHeading> furniture(const Anchors& anchors, bool& rowsAlike) {
        Samples s;
        const bool withFirst = anchors.later.size() == 1;
        if (withFirst) {
            if (!anchors.first) {
                return std::nullopt; // nothing to compare the one later page with
            }
            s.pair[0] = static_cast<std::uint32_t>(*anchors.first);
            s.pair[1] = anchors.later.front();
            s.at = s.pair;
            s.size = 2;
        } else {
            s.at = anchors.later.data();
            s.size = anchors.later.size();
            // Without page 1's own evidence, page 2 starts a page from the top at least.
            s.lo = anchors.first ? *anchors.first + 1 : kFirstCandidateLine;
        }
        std::size_t gap = anchors.later.front() - anchors.first.value_or(0);
        for (std::size_t k = 1; k < anchors.later.size(); ++k) {
            gap = std::min<std::size_t>(gap, anchors.later[k] - anchors.later[k - 1]);
        }
        // The furniture leaves a line of each page at least.
        const std::size_t limit = std::min(kMaxHeadingLines, gap - 1);

        const Kind anchor = kindAt(s, 0);
        const bool withAnchor = anchor != Kind::Differs && anchor != Kind::End;
        std::vector<Kind> below;
        std::vector<Kind> above;
        const auto grow = [&](std::vector<Kind>& side, int direction) {
            for (std::ptrdiff_t d = 1;; ++d) {
                const Kind k = kindAt(s, direction * d);
                if (k == Kind::End || k == Kind::Differs) {
                    return;
                }
                if (above.size() + below.size() + (withAnchor ? 1 : 0) + 1 > limit) {
                    rowsAlike = rowsAlike || printed(k);
                    return;
                }
                side.push_back(k);
            }
        };
        if (withAnchor) {
            grow(below, 1);
        }
        grow(above, -1);
        if (rowsAlike) {
            return std::nullopt;
        }
        // Blank lines below the furniture stay with the rows they separate.
        while (!below.empty() && below.back() == Kind::Blank) {
            below.pop_back();
        }
        std::vector<Kind> kinds(above.rbegin(), above.rend());
        const std::size_t anchorAt = kinds.size();
        if (withAnchor) {
            kinds.push_back(anchor);
            kinds.insert(kinds.end(), below.begin(), below.end());
        }
        if (std::none_of(kinds.begin(), kinds.end(), printed)) {
            return std::nullopt;
        }
        return describe(anchors, kinds, anchorAt);
    }

    // The found furniture, its parts named: the heading is the run of printed lines
    // nearest the evidence through the block's last printed line; printed lines above it,
    // past a blank line, end the page before.
    PageHeading describe(const Anchors& anchors, const std::vector<Kind>& kinds,
                         std::size_t anchorAt) const {
        PageHeading found;
        found.length = kinds.size();
        found.copies.reserve(anchors.later.size());
        for (const std::size_t a : anchors.later) {
            found.copies.push_back(a - anchorAt);
        }
        std::size_t bottom = kinds.size();
        while (!printed(kinds[bottom - 1])) {
            --bottom;
        }
        // The printed line at or nearest below the evidence, else the last one above.
        std::size_t h = std::min(anchorAt, kinds.size() - 1);
        while (h < kinds.size() && !printed(kinds[h])) {
            ++h;
        }
        if (h == kinds.size()) {
            h = bottom - 1;
        }
        std::size_t top = h;
        while (top > 0 && kinds[top - 1] != Kind::Blank) {
            --top;
        }
        // The heading proper starts below a page-number line that tops it.
        std::size_t start = top;
        while (start + 1 < bottom && !(kinds[start] == Kind::Same)) {
            ++start;
        }
        found.heading = LineSpan{start, bottom - start};
        for (std::size_t o = 0; o < kinds.size(); ++o) {
            if (kinds[o] == Kind::Counter) {
                found.pageNumbers.push_back(o);
            }
        }
        std::size_t footerEnd = top;
        while (footerEnd > 0 && kinds[footerEnd - 1] == Kind::Blank) {
            --footerEnd;
        }
        std::size_t footerStart = footerEnd;
        while (footerStart > 0 && kinds[footerStart - 1] != Kind::Blank) {
            --footerStart;
        }
        found.footer = LineSpan{footerStart, footerEnd - footerStart};
        found.evidence = anchors.evidence;
        found.evidenceAt = anchorAt;
        found.firstEvidence = anchors.first;
        found.pageNumberForm = anchors.form;
        if (anchors.first) {
            const std::ptrdiff_t from = static_cast<std::ptrdiff_t>(*anchors.first) +
                                        static_cast<std::ptrdiff_t>(found.heading.first) -
                                        static_cast<std::ptrdiff_t>(anchorAt);
            const std::ptrdiff_t to =
                std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(found.copies.front()),
                                         from + static_cast<std::ptrdiff_t>(found.heading.count));
            const std::ptrdiff_t begin = std::max<std::ptrdiff_t>(0, from);
            if (to > begin) {
                found.firstPage =
                    LineSpan{static_cast<std::size_t>(begin), static_cast<std::size_t>(to - begin)};
            }
        }
        return found;
    }

    const LineList& report_;
    std::size_t n_;
    Reader reader_;
    Comparable a_;
    Comparable b_;
    std::string_view reference_;
};

} // namespace

std::optional<PageHeading> FindHeading(const LineList& report) {
    if (report.count() < 2 * kMinPageLines) {
        return std::nullopt;
    }
    return Finder(report).find();
}

std::string EvidenceOf(const PageHeading& found) {
    std::string text;
    switch (found.evidence) {
    case PageEvidence::PageNumber:
        text = "page number \"" + found.pageNumberForm + "\"";
        break;
    case PageEvidence::FormFeed:
        text = "form feeds";
        break;
    case PageEvidence::OpeningBlock:
        text = "the report's opening lines printed again";
        break;
    }
    std::vector<std::size_t> lines;
    if (found.firstEvidence) {
        lines.push_back(*found.firstEvidence);
    }
    for (std::size_t k = 0; k < found.copies.size() && lines.size() < 5; ++k) {
        lines.push_back(found.copies[k] + found.evidenceAt);
    }
    const std::size_t all = found.copies.size() + (found.firstEvidence ? 1 : 0);
    text += all == 1 ? ", line " : ", lines ";
    for (std::size_t k = 0; k < lines.size(); ++k) {
        text += (k > 0 ? ", " : "") + std::to_string(lines[k] + 1);
    }
    if (all > lines.size()) {
        text += ", ... (" + std::to_string(all) + " pages)";
    }
    return text;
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
        // The last page's block may run past the report's end.
        const std::size_t length = std::min(found.length, report.count() - copy);
        for (std::size_t o = 0; o < length;) {
            std::size_t end = o + 1;
            while (end < length && parts[end] == parts[o]) {
                ++end;
            }
            removal.take(copy + o, end - o, parts[o]);
            o = end;
        }
        removal.addCopy();
    }
    return removal;
}

LineList HeadingLines(const LineList& report, const PageHeading& found) {
    const std::size_t first = found.copies.front() + found.heading.first;
    return report.slice(first, std::min(found.heading.count, report.count() - first));
}

} // namespace report

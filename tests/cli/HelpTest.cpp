// rpt2html's --help and the manual page's options are made from one option table; the
// usage line, the manual's synopsis and the README's are written by hand. Each is checked
// here against what --help lists.

#include "cli/Tool.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

const std::string kSource = SOURCE_DIR;
const std::string kManual = MANUAL_PATH;

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || c == '-';
}

// What --help lists of each option before its description, as "-o, --output PAGE": the
// lines that start with two to six spaces and a dash (a description's own lines stand
// deeper), up to the gap before the description.
std::vector<std::string> optionsInHelp(const std::string& help) {
    std::vector<std::string> options;
    std::istringstream in(help);
    for (std::string line; std::getline(in, line);) {
        const std::size_t at = line.find_first_not_of(' ');
        if (at < 2 || at > 6 || line[at] != '-') {
            continue;
        }
        options.push_back(line.substr(at, line.find("  ", at) - at));
    }
    return options;
}

// The names in such an entry: {"-o", "--output"}.
std::vector<std::string> namesOf(const std::string& entry) {
    std::vector<std::string> names;
    std::istringstream in(entry);
    for (std::string word; in >> word && word[0] == '-';) {
        names.push_back(word.substr(0, word.find(',')));
    }
    return names;
}

// The text between the line `from` and the next line starting with `to`.
std::string section(const std::string& text, const std::string& from, const std::string& to) {
    const std::size_t start = text.find(from);
    if (start == std::string::npos) {
        return "";
    }
    const std::size_t end = text.find("\n" + to, start + from.size());
    return text.substr(start + from.size(), end - start - from.size());
}

// A manual page's text with "\-" as "-" and without font changes, as a reader sees it.
std::string unescaped(std::string roff) {
    for (std::size_t at; (at = roff.find("\\-")) != std::string::npos;) {
        roff.erase(at, 1);
    }
    for (const std::string font : {"\\fB", "\\fI", "\\fR"}) {
        for (std::size_t at; (at = roff.find(font)) != std::string::npos;) {
            roff.erase(at, font.size());
        }
    }
    return roff;
}

std::string words(const std::string& text) {
    std::istringstream in(text);
    std::string out;
    for (std::string w; in >> w;) {
        out += (out.empty() ? "" : " ") + w;
    }
    return out;
}

// Whether `text` has `option` as a word of its own, not as part of a longer name.
bool names(const std::string& text, const std::string& option) {
    for (std::size_t at = text.find(option); at != std::string::npos;
         at = text.find(option, at + 1)) {
        const std::size_t end = at + option.size();
        if ((at == 0 || !isNameChar(text[at - 1])) &&
            (end == text.size() || !isNameChar(text[end]))) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(Rpt2htmlHelp, TheUsageSynopsisAndReadmeNameEveryOption) {
    const auto help = run({kTool, "--help"});
    ASSERT_EQ(help.status, 0);
    const auto options = optionsInHelp(help.out);
    ASSERT_GE(options.size(), 14u) << help.out;

    const std::string usage = run({kTool}).err;
    const std::string manual = unescaped(readFile(kSource + "/packaging/rpt2html.1.in"));
    const std::string manualSynopsis = section(manual, ".SH SYNOPSIS", ".SH");
    const std::string readme = readFile(kSource + "/README.md");
    const std::string readmeSynopsis = section(readme, "## rpt2html\n\n```sh\n", "```");

    // The README shows the usage line as the program prints it.
    const std::string usageLine = usage.substr(usage.find("usage: rpt2html"));
    EXPECT_EQ(words(readmeSynopsis), words(usageLine.substr(7))) << readmeSynopsis;
    for (const auto& option : options) {
        const auto all = namesOf(option);
        if (all.back() == "--help" || all.back() == "--version") {
            continue; // the synopses show how to convert
        }
        const auto inAny = [&all](const std::string& text) {
            return std::any_of(all.begin(), all.end(),
                               [&text](const std::string& n) { return names(text, n); });
        };
        EXPECT_TRUE(inAny(usageLine)) << option << " in the usage";
        EXPECT_TRUE(inAny(manualSynopsis)) << option << " in the manual's synopsis";
    }
}

// The manual page as built: an entry for every option --help lists, in its order, headed
// by the option's names and value as --help shows them, each with its text; and the
// program's version.
TEST(Rpt2htmlHelp, TheManualTellsOfEveryOption) {
    if (kManual.empty()) {
        GTEST_SKIP() << "no manual page is made for Windows";
    }
    const auto help = run({kTool, "--help"});
    ASSERT_EQ(help.status, 0);
    const std::string manual = readFile(kManual);
    std::vector<std::string> tags;
    const std::string entries = section(manual, ".SH OPTIONS\n.TP\n", ".PP\nA\n");
    for (std::size_t at = 0; at < entries.size();) {
        const std::size_t next = std::min(entries.find("\n.TP\n", at), entries.size());
        const std::string entry = entries.substr(at, next - at);
        const std::size_t lineEnd = std::min(entry.find('\n'), entry.size());
        tags.push_back(unescaped(entry.substr(0, lineEnd)));
        EXPECT_NE(words(entry.substr(lineEnd)), "") << tags.back() << " has no text";
        at = next + 5;
    }
    EXPECT_EQ(tags, optionsInHelp(help.out));

    const std::string version = run({kTool, "--version"}).out;
    EXPECT_EQ(manual.substr(0, manual.find('\n')), ".TH RPT2HTML 1 \"2026\" \"Talvora to HTML " +
                                                       version.substr(9, version.size() - 10) +
                                                       "\" \"User Commands\"");
}

// A slip of the keyboard gets the nearest option and where to read more, not the whole
// usage; no report at all gets the usage, saying what is missing.
TEST(Rpt2htmlHelp, SlipsAreToldWithWhatWasMeant) {
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"--autoheader", "r.rpt"},
         2,
         "rpt2html: unknown option --autoheader; did you mean --auto-header?\n"
         "Try 'rpt2html --help'\n"},
        {{"--frmae", "modern", "r.rpt"},
         2,
         "rpt2html: unknown option --frmae; did you mean --frame?\nTry 'rpt2html --help'\n"},
        {{"--header-lines=1-6", "--wtach", "r.rpt"},
         2,
         "rpt2html: unknown option --wtach; did you mean --watch?\nTry 'rpt2html --help'\n"},
        {{"--zzzzzzzz", "r.rpt"},
         2,
         "rpt2html: unknown option --zzzzzzzz\nTry 'rpt2html --help'\n"},
        {{"--frame", "moden", "r.rpt"},
         1,
         "rpt2html: --frame moden: no such frame file; did you mean modern?\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {kTool};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = run(args);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    const auto none = run({kTool, "-q"});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err.rfind("rpt2html: no report given\nusage: rpt2html", 0), 0u) << none.err;
}

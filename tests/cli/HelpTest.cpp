// rpt2html's --help is made from its options; the usage line, the manual page and the
// README are written by hand, so they are checked against it here.

#include "cli/Tool.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

const std::string kSource = SOURCE_DIR;

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || c == '-';
}

// The names of each option --help lists, as in {"-o", "--output"}: the lines that start
// with spaces and a dash.
std::vector<std::vector<std::string>> optionsInHelp(const std::string& help) {
    std::vector<std::vector<std::string>> options;
    std::istringstream in(help);
    for (std::string line; std::getline(in, line);) {
        const std::size_t at = line.find_first_not_of(' ');
        if (at < 2 || at == std::string::npos || line[at] != '-') {
            continue;
        }
        std::vector<std::string> names;
        std::size_t from = at;
        if (line.compare(at + 2, 2, ", ") == 0) {
            names.push_back(line.substr(at, 2));
            from = at + 4;
        }
        std::size_t end = from;
        while (end < line.size() && isNameChar(line[end])) {
            ++end;
        }
        names.push_back(line.substr(from, end - from));
        options.push_back(names);
    }
    return options;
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

// A manual page's text with "\-" as "-".
std::string unescaped(std::string roff) {
    for (std::size_t at; (at = roff.find("\\-")) != std::string::npos;) {
        roff.erase(at, 1);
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

TEST(Rpt2htmlHelp, TheUsageManualAndReadmeNameEveryOption) {
    const auto help = run({kTool, "--help"});
    ASSERT_EQ(help.status, 0);
    const auto options = optionsInHelp(help.out);
    ASSERT_GE(options.size(), 14u) << help.out;

    const std::string usage = run({kTool}).err;
    const std::string manual = unescaped(readFile(kSource + "/packaging/rpt2html.1.in"));
    const std::string manualOptions = section(manual, ".SH OPTIONS", ".SH");
    const std::string manualSynopsis = section(manual, ".SH SYNOPSIS", ".SH");
    const std::string readme = readFile(kSource + "/README.md");
    const std::string readmeSynopsis = section(readme, "## rpt2html\n\n```sh\n", "```");

    // The README shows the usage line as the program prints it.
    const std::string usageLine = usage.substr(usage.find("usage: rpt2html"));
    EXPECT_EQ(words(readmeSynopsis), words(usageLine.substr(7))) << readmeSynopsis;
    for (const auto& option : options) {
        for (const std::string& name : option) {
            EXPECT_TRUE(names(manualOptions, name)) << name << " in the manual's options";
        }
        if (option.back() == "--help" || option.back() == "--version") {
            continue; // the synopses show how to convert
        }
        const auto inAny = [&option](const std::string& text) {
            return std::any_of(option.begin(), option.end(),
                               [&text](const std::string& n) { return names(text, n); });
        };
        EXPECT_TRUE(inAny(usageLine)) << option.back() << " in the usage";
        EXPECT_TRUE(inAny(manualSynopsis)) << option.back() << " in the manual's synopsis";
    }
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

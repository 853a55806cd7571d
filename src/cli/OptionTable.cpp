/*
 * Keeps the command-line options as one constant table of records, each with its names, value,
 * group, short help and manual text. Callers either walk the whole table through optionTable or
 * fetch one record by its long name through optionText, and both hand out the table's own storage,
 * not copies. The help text is plain, built from adjacent literals that join with nothing between
 * them, so each joint needs its own space. The manual text is troff source in raw strings, where
 * line breaks count, because a line that starts with a dot is a request.
 */
#include "cli/OptionTable.h"

#include <stdexcept>
#include <string>

namespace cli {

namespace {

// The help is what --help prints; the manual text is the manual page's, which says more.
constexpr OptionText kOptions[] = {
    {.names = "--header-lines",
     .value = "FIRST-LAST",
     .group = kHeadingGroup,
     .help = "the heading is lines FIRST to LAST of each report, counted from 1 as an editor "
             "shows them",
     .manual = R"(The heading is lines
.I FIRST
to
.I LAST
of each report, counted from 1 as an editor shows them.)"},
    {.names = "--header-file",
     .value = "FILE",
     .group = kHeadingGroup,
     .help = "the heading is the text of FILE",
     .manual = R"(The heading is the text of
.IR FILE .)"},
    {.names = "--auto-header",
     .value = "",
     .group = kHeadingGroup,
     .help = "find and remove each report's page furniture as later pages print it: the "
             "heading at the top of every page after the first, a page-number line and a "
             "footer; page 1 stays as printed, and rows, tables' own separators and division "
             "headings never go; without a page heading the report is converted whole, with a "
             "warning",
     .manual = R"(Find and remove each report's page furniture as its later pages print it: the
block of lines that recurs at the top of every page after the first, with a
page-number line next to it (a line that changes from page to page only in a
number that counts the pages, such as
.BR "Page 7" ,
.B "Page 7 of 89"
or
.BR "- 7 -" ),
a footer line that ends every page, and the blank lines between them. Nothing
goes without the evidence of pages: the heading is a block printed at the top of
every later page (two lines or more printed alike, or a line with nothing but the
page number; a line that recurs alone is never a heading), and its copies are
spaced like pages, each at least 40 lines after the one before. With a page
number that counts by one from page to page (every other character the same) or
a form feed before each page, pages may differ in length, as when a page ends
where an event ends; without, the heading must print at least three different
lines and the pages be as long as each other. The paged part may be followed by
a part that prints no page heading, such as team scores. Page 1's own heading
always stays as printed, even where it differs from later pages (a line more or
less, a title indented differently). A result row, a row printed twice, rows that
differ only in their numbers, a table's own column or rule lines, or a heat's or
division's heading are never removed. A report of two pages counts as paged only
when page 2 prints a page number or at least three lines of page 1's heading. A
report without a page heading is converted whole, and a warning says so.)"},
    {.names = "--once",
     .value = "",
     .group = kHeadingGroup,
     .help = "remove a marked heading in one run, as the window's Delete Headers does: a copy "
             "directly after a removed one stays",
     .manual = R"(Run the removal of a marked heading once, as the window's Delete Headers
command does: a copy that directly follows a removed copy then stays.
.B \-\-auto\-header
removes every page's furniture whatever this says.)"},
    {.names = "--dry-run",
     .value = "",
     .group = kHeadingGroup,
     .help = "write no page: print every line the heading removal would take, as REPORT:LINE: "
             "text (lines from 1), each stretch after a line naming its lines and why they go "
             "(heading, page number, footer, page break, marked heading), and how many lines "
             "would go",
     .manual = R"(With
.BR \-\-auto\-header ,
.B \-\-header\-lines
or
.BR \-\-header\-file :
write no page, and print on standard output every line the removal would take,
as
.I REPORT:LINE: text
(lines counted from 1), each stretch after a line
.I "REPORT: lines FIRST-LAST: reason"
that says why it goes (heading, page number, footer, page break, marked
heading), and last
.I "REPORT: N lines in C copies would go"
or
.IR "REPORT: nothing would go" .
Reports are read one at a time, in the order given. Check a report this way
before publishing it.)"},
    {.names = "--encoding",
     .value = "NAME",
     .group = kReadingGroup,
     .help = "read every report as NAME: utf-8, windows-1252, utf-16le or utf-16be. Without it"
             " each report's encoding is guessed: a byte-order mark (UTF-8, UTF-16), else "
             "UTF-8 when the text is valid UTF-8 and not plain ASCII, else Windows-1252. A "
             "UTF-8 page shows each letter beyond ASCII as a character reference (&#233; for e"
             " acute)",
     .manual = R"(Read every report as
.IR NAME :
.BR utf\-8 ,
.BR windows\-1252 ,
.B utf\-16le
or
.BR utf\-16be ,
instead of guessing. A byte-order mark of that encoding is skipped.)"},
    {.names = "--frame",
     .value = "classic|modern|FILE",
     .group = kPageGroup,
     .help = "the page's frame: classic (the default, every page as it has always been), "
             "modern (HTML5 in UTF-8 for phones and today's browsers: the page fits the "
             "screen, the report scrolls sideways in its own block, dark mode too, and a Find "
             "field that shows only the lines holding the text typed), or FILE, a frame of "
             "your own: its text as it stands, with the places {{title}}, {{report}} (the "
             "report's text) and {{charset}} filled in, each escaped for where it stands; a "
             "place where no escaping makes it safe (in a script, an unquoted value, an on... "
             "or href attribute) is an error",
     .manual = R"(The page's frame.
.B classic
(the default) is the page as it has always been, byte for byte.
.B modern
is HTML5 in UTF-8 for phones and today's browsers: a viewport, so that a phone
lays the page out at its own width; text 14 pixels high; the report in a block
that scrolls sideways by itself while the page does not; dark mode followed;
and a Find field that shows only the lines holding the text typed (letter case
and accents aside) below page 1's heading, kept in the address as
.BI #find= TEXT\fR.
Without script the page is the whole report.
A Windows-1252 report's letters are converted to UTF-8.
.I FILE
is a frame of your own: its text is written as it stands, with the places
.B {{title}}
(the title, escaped),
.B {{report}}
(the report's text, escaped),
.B {{charset}}
.RB ( utf\-8 )
and
.B {{updated}}
(a live page's
.RB \(dq "Updated 14:32" \(dq
line, else nothing; only in the frame's text, not in a tag or a script)
filled in, each escaped for where it stands. The frame is read as a report is
and may hold at most 1 MiB. A frame without
.BR {{report}} ,
with a place of another name, or with a place where no escaping makes a
report's text safe (inside a tag but not in a quoted attribute value, in a
value without quotes, inside
.BR <script> ,
.BR <style> ,
.B <svg>
or
.BR <math> ,
in an event-handler, style or address attribute such as
.BR href ,
or in a
.BR "<meta http-equiv>" 's
content) is an error that names the file and the line.)"},
    {.names = "--title",
     .value = "TEXT",
     .group = kPageGroup,
     .help = "the title of a modern or FILE page; without it, the heading's first line that is"
             " not blank, or else the report's",
     .manual = R"(The title of a modern or
.I FILE
page. Without it, the title is the first line of the heading that is not
blank, trimmed, or else the report's first such line.)"},
    {.names = "--lang",
     .value = "TAG",
     .group = kPageGroup,
     .help = "the language of the modern page's and the index's text, as a tag such as en (the"
             " default), fr or pt-BR, for screen readers and hyphenation",
     .manual = R"(The language of the modern page's and the index's text, for screen readers and
hyphenation: a language tag of two or three letters, then subtags of one to
eight letters or digits after hyphens
.RB ( en ,
the default,
.BR fr ,
.BR pt\-BR ).
Any other form is a usage error.)"},
    {.names = "-o,--output",
     .value = "PAGE",
     .group = kOutputGroup,
     .help = "write the page to PAGE ('-': standard output); one REPORT only",
     .manual = R"(Write the page to
.IR PAGE ;
.B \-
writes it to standard output. Only with a single
.IR REPORT .)"},
    {.names = "-d,--directory",
     .value = "DIR",
     .group = kOutputGroup,
     .help = "write the pages into DIR, made if missing",
     .manual = R"(Write every page into
.I DIR
(made if missing), named after its report.)"},
    {.names = "-f,--force",
     .value = "",
     .group = kOutputGroup,
     .help = "replace existing pages",
     .manual = R"(Replace existing pages. Without it an existing page is an error and stays as
it was.)"},
    {.names = "--update",
     .value = "",
     .group = kOutputGroup,
     .help = "convert only the reports newer than their page (or without one), replacing those"
             " pages without -f; the other pages stand, and --index still lists them",
     .manual = R"(Convert only the reports newer than their page, or without one, and replace
those pages without
.BR \-f ;
the other pages stand as they are. With
.B \-\-index
the reports left alone are still read for their titles, so the index lists
every page; with
.B \-\-publish
only the pages written go up. The summary says how many pages were up to date.
Not with
.B \-\-watch
or standard input.)"},
    {.names = "--index",
     .value = "",
     .group = kOutputGroup,
     .help = "also write index.html into the pages' folder (DIR, or the one folder all pages "
             "go to): a link to each page written, by its title, in the order of the REPORTs",
     .manual = R"(Also write
.BR index.html ,
a season's index, into the pages' folder
.RI ( DIR ,
or the one folder all pages go to; otherwise a usage error): HTML5 in UTF-8,
one link to each page written, its text the page's title (for a classic page,
the title a modern page would have), in the order of the reports, and below it
.RB \(dq "Updated 2026\-12\-16 14:32" \(dq,
when the page was written (its file's time), so that two seasons' races of one
name can be told apart. A report that failed is not listed. An existing index
is replaced only with
.BR \-f .
With
.B \-\-refresh
the index reloads as a live page does. With
.B \-\-watch
it is written again after each page the watch writes, listing every page the
watch has written in the order of the pages' names; an index there before the
watch started is replaced only with
.BR \-f .)"},
    {.names = "--publish",
     .value = "URL",
     .group = kOutputGroup,
     .help = "also put every page written, and the index, into the folder URL on a server: "
             "sftp://[USER@]HOST[:PORT]/FOLDER/ (SSH keys or the agent; the host's key must be"
             " in ~/.ssh/known_hosts), ftp:// or ftps:// (the user and password from "
             "~/.netrc), or file:///FOLDER/ for a mounted share. Each page goes up under a "
             "temporary name and is renamed over the old one, so readers never get part of a "
             "page. A password in URL is refused",
     .manual = R"(Also put every page written, and the index, into the folder
.I URL
names on a server:
.BI sftp:// [USER@]HOST[:PORT] / FOLDER /
.RB ( sftp://HOST/~/www/
for a folder below the login folder),
.BR ftp:// ,
.B ftps://
(FTP over TLS from the first byte, port 990), or
.BI file:/// FOLDER /
for a mounted share. See
.BR PUBLISHING .)"},
    {.names = "--netrc-file",
     .value = "FILE",
     .group = kOutputGroup,
     .help = "with --publish ftp:// or ftps://, read the user and password from FILE instead "
             "of ~/.netrc",
     .manual = R"(With
.B \-\-publish ftp://
or
.BR ftps:// ,
read the user and password from
.I FILE
instead of
.BR ~/.netrc .)"},
    {.names = "--watch",
     .value = "",
     .group = kWatchGroup,
     .help = "convert the reports, and every *.rpt in a FOLDER named (not below it; no link "
             "out of it is followed), now and again each time one is written and closed or "
             "moved in, until Ctrl+C or SIGTERM; unless -q a line for each page: the time, the"
             " report, the page, the copies of the heading removed",
     .manual = R"(Convert the reports, and every
.B *.rpt
(any letter case) in each
.I FOLDER
named (not in folders below it; a link found there is followed only to a file
inside the folder, never out of it), at once; then again each time one of them is
written and closed, renamed or moved into a watched folder, or a new report
appears there; until SIGINT (Ctrl+C) or SIGTERM. A report still open for
writing is never converted half-written: it waits for its writer to close it.
The pages go where they would without
.BR \-\-watch ;
the watch replaces the pages it wrote itself, and a page that was there
before it started only with
.BR \-f .
Unless
.BR \-q ,
one line for each page: the time, the report, the page and, with heading
removal, how many copies of the heading went. An error in one report is told
and the watch goes on. See
.BR "LIVE RESULTS" .)"},
    {.names = "--poll",
     .value = "SECONDS",
     .group = kWatchGroup,
     .help = "with --watch, look at the reports' sizes and times every SECONDS instead of "
             "being told of changes (network folders tell nothing); a report is converted once"
             " it has stayed the same for SECONDS",
     .manual = R"(With
.BR \-\-watch ,
look at the reports' sizes and modification times every
.I SECONDS
(decimals allowed, 0.01 to 86400) instead of being told of changes by the
kernel, which network folders cannot do; a report is converted once it has
stayed the same for one interval.)"},
    {.names = "--refresh",
     .value = "SECONDS",
     .group = kWatchGroup,
     .help = "a modern or FILE page makes the reader's browser load it again every SECONDS, "
             "keeping the reader's place and any #find= in the address",
     .manual = R"(A modern or
.I FILE
page makes the reader's browser load it again every
.I SECONDS
(1 to 86400), keeping the reader's place and the address as it is, a
.B #find=
in it included. The script goes just before the frame's
.BR </body> ,
or at its end. Above the report the page shows when it was written, in this
computer's local time:
.RB \(dq "Updated 14:32" \(dq,
with the date
.RB ( "Updated 2026\-12\-16 14:32" )
once the page is not today's. On the modern page it stands below the title; a
frame shows it at its
.B {{updated}}
place, or else the script puts it above the report's
.BR <pre> .
The classic page never changes, so there it is a usage error.)"},
    {.names = "-j,--jobs",
     .value = "N",
     .group = kRunningGroup,
     .help = "convert N reports at once (default: the number of processors); the pages are the"
             " same for any N",
     .manual = R"(Convert
.I N
reports at once; the default is the number of processors. The pages are the
same whatever
.I N
is. The pages' flushes to disk overlap while the next reports convert; each
page is still flushed before it is put in place.)"},
    {.names = "-q,--quiet",
     .value = "",
     .group = kRunningGroup,
     .help = "print errors only",
     .manual = R"(Print errors only: no warnings, no progress line, no summary.)"},
    {.names = "--verbose",
     .value = "",
     .group = kRunningGroup,
     .help = "print each report's encoding and why; with --auto-header, what was found: the "
             "heading's lines on pages 2 and 1, the page-number and footer lines, the copies "
             "removed",
     .manual = R"(Print for each report the encoding it was read in and why; with
.BR \-\-auto\-header ,
also what was found: the heading's lines on page 2 and on page 1, the
page-number and footer lines, how many later copies went and the heading's
first line.)"},
    {.names = "-h,--help",
     .value = "",
     .group = kRunningGroup,
     .help = "print this help and exit",
     .manual = R"(Print a summary of the options and exit.)"},
    {.names = "--version",
     .value = "",
     .group = kRunningGroup,
     .help = "print the version and exit",
     .manual = R"(Print the version and exit.)"},
};

} // namespace

// The order of the table is the order of the entries in the manual page, whose generator walks
// this span from front to back. It splits the names at commas and the value at "|", and sets a
// word of the value in italic only if it consists of capitals and hyphens. So
// "classic|modern|FILE" comes out with classic and modern in bold and FILE in italic, and a new
// placeholder must be written in capitals. An empty value adds nothing after the names.
std::span<const OptionText> optionTable() {
    // The span takes its length from the array, so a new record reaches the callers with no count
    // to update. The array has static storage, so the span may be kept for as long as the program
    // runs. The generator escapes the hyphens of names and values itself but copies the manual
    // text as it is, which is why that text writes its own "\-" for an option's hyphens.
    return kOptions;
}

// Finds a record by its long name, written with its dashes, as in "--output". The whole name has
// to match: "--header" finds neither "--header-lines" nor "--header-file", and the short "-o"
// finds nothing. The search runs through the table from the start, so if two records shared a long
// name the first would win. It never returns an empty record: a name that is not there throws.
const OptionText& optionText(std::string_view longName) {
    // Bound by reference on purpose: the function returns this very record, and a copy made for
    // the loop would be gone by the time the caller read it.
    for (const OptionText& option : kOptions) {
        const std::string_view names = option.names;
        // Compares what follows the last comma, so a record with several names must put its long
        // one last. For "-o,--output" the comma is at index 2, and substr(3) gives "--output". For
        // "--index" there is no comma: rfind returns npos, the largest size value, adding 1 wraps
        // it to 0, and the whole string is compared. Cutting a view allocates nothing.
        if (names.substr(names.rfind(',') + 1) == longName) {
            // The reference points into the constant table, so the caller can hold it, and the
            // texts it leads to, without copying them.
            return option;
        }
    }
    // Reaching this point means that the caller's name and the table disagree, which is a mistake
    // in the program and not in what a user typed, hence logic_error. The message carries the name
    // asked for, so that the missing or misspelt record can be found. The name is made a string
    // first, as a view cannot simply be joined to a literal with plus.
    throw std::logic_error("no option " + std::string(longName) + " in the option table");
}

} // namespace cli

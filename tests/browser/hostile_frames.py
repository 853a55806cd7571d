#!/usr/bin/env python3
"""Page frames where a browser's parser and a simple reader part ways, in a reader's
browser: headless Chromium, driven over its DevTools pipe, one browser for every page.

For each such shape, a frame a browser would let a report's text act in must be refused;
the same frame with every place filled in as text is would indeed run the report's script
here, so that the check is known to bite. Each frame of the same shape that is taken gets a
report and a title written to break out of wherever their places stand (quotes, end tags,
comment and CDATA ends, an ISO-2022-JP shift); its page must then run nothing and hold no
element or attribute more than the same page of a harmless report, with script on and, for
<noscript>, with script off too. Last, --refresh with a frame whose attribute value and
comment hold "</body>": the page must keep them and still reload by itself.
Usage: hostile_frames.py RPT2HTML. Exit status 77 (skipped) when Chromium is not installed."""

import html
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from find_and_index import Page  # noqa: E402
from modern_page import DevTools, missing, verdict  # noqa: E402

RUN = "top.pwned=1"
HOSTILE_LINES = [
    "x src=y onerror=" + RUN,
    "\" onerror=\"" + RUN + "\" x=\"",
    "' onerror='" + RUN + "' x='",
    "</script><script>" + RUN + "</script>",
    "--><img src=y onerror=" + RUN + ">",
    "</noscript><img src=y onerror=" + RUN + ">",
    "</title></svg></math><img src=y onerror=" + RUN + ">",
    "]]><img src=y onerror=" + RUN + ">",
    # ISO-2022-JP's shift to two-byte letters, which would eat the quote after it.
    "\x1b$B\x1b(B src=y onerror=" + RUN + " ",
]
HOSTILE_TITLE = " ".join(HOSTILE_LINES)

# Shapes of frame: one a browser reads otherwise than a simple reader, which must be
# refused, with the title that then runs script; and frames of the same shape that are
# safe, which must be taken. For <noscript>, the refused frame acts with script off only.
SHAPES = [
    ("script escaped twice by <!--<script>",
     "<script><!--<script></script>\n{{title}}\n</script><pre>{{report}}</pre>", RUN + "//",
     ["<script><!--<script></script>--></script><h1>{{title}}</h1><pre>{{report}}</pre>",
      "<script><!--\ndocument.write('<script src=none.js></script>')\n--></script>\n"
      "<p title=\"{{title}}\">{{title}}</p><pre>{{report}}</pre>"]),
    ("an end tag inside an HTML element of <svg>",
     "<svg><desc><p>logo</svg></p></desc><title><img alt={{title}}></title></svg>"
     "<pre>{{report}}</pre>", "x src=y onerror=" + RUN,
     ["<svg><desc><p>logo</p></desc></svg><img alt=\"{{title}}\" src=\"data:,\">"
      "<pre>{{report}}</pre>",
      "<math><mtext><div>n</div></mtext></math><p title='{{title}}'>{{report}}</p>"]),
    ("a charset other than UTF-8",
     # The report's shift back comes in its first place, while the quote that opened alt
     # is still open; the quote that opens title= then closes it, and the report's text in the
     # second place is the image's attributes.
     "<meta charset=\"iso-2022-jp\"><img alt=\"{{title}}\" src=\"data:,\">\n"
     "<pre>{{report}}</pre><p title=\"{{report}}\">x</p>", "\x1b$B",
     ["<meta charset=\"{{charset}}\"><img alt=\"{{title}}\" src=\"data:,\">\n"
      "<pre>{{report}}</pre>",
      # No charset declared: the browser guesses, and no control reaches it to guess from.
      "<img alt=\"{{title}}\" src=\"data:,\"><p title=\"{{report}}\">{{report}}</p>"]),
    ("<noscript> read with script off",
     "<noscript><img alt={{title}}></noscript><pre>{{report}}</pre>", "x src=y onerror=" + RUN,
     ["<noscript><p title=\"{{title}}\">{{report}}</p></noscript><pre>{{report}}</pre>",
      "<head><noscript><style>p{}</style></noscript></head><body><noscript>"
      "<h1>{{title}}</h1></noscript><pre>{{report}}</pre>"]),
]

# What the page's elements and their attributes are, and whether the report's script ran.
PROBE = """(() => ({
  ran: typeof top.pwned !== 'undefined',
  shape: [...document.querySelectorAll('*')].map(
    e => e.tagName + '[' + [...e.attributes].map(a => a.name).join(' ') + ']').join(' ')
}))()"""


def write(path, data):
    with open(path, "wb") as f:
        f.write(data.encode("utf-8") if isinstance(data, str) else data)


def filled_as_text(frame, title, report):
    """The frame with its places filled in as a simple reader would: escaped as text."""
    return (frame.replace("{{charset}}", "utf-8")
            .replace("{{title}}", html.escape(title))
            .replace("{{report}}", html.escape(report)))


class Browser(Page):
    def load(self, path, scripting=True):
        """Loads the page, with script on or off, and reads what it did once its image
        has had the time to fail; script is on again afterwards, for the probe."""
        self.call("Emulation.setScriptExecutionDisabled", value=not scripting)
        for address in ("about:blank", "file://" + path):
            self.call("Page.navigate", url=address)
            self.d.wait_for("Page.loadEventFired")
        time.sleep(0.1)
        self.call("Emulation.setScriptExecutionDisabled", value=False)
        return self.js(PROBE)


def main():
    if missing("chromium"):
        return 77
    rpt2html = sys.argv[1]
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    with tempfile.TemporaryDirectory() as work:
        frame = os.path.join(work, "frame.html")
        hostile = os.path.join(work, "hostile.rpt")
        harmless = os.path.join(work, "harmless.rpt")
        write(hostile, "\r\n".join(HOSTILE_LINES) + "\r\n")
        write(harmless, "1 Ann Smith 41:07\r\n" * len(HOSTILE_LINES))

        def convert(report, title, *more):
            return subprocess.run([rpt2html, "-q", "-f", "--frame", frame, "--title", title,
                                   *more, report], capture_output=True, text=True)

        devtools = DevTools(os.path.join(work, "profile"))
        try:
            browser = Browser(devtools)
            for shape, unsafe, attack, safe in SHAPES:
                noscript = "noscript" in shape
                # The unsafe frame, filled in as text: the report's script acts.
                naive = os.path.join(work, "naive.html")
                write(naive, filled_as_text(unsafe, attack, "\r\n".join(HOSTILE_LINES)))
                seen = browser.load(naive, scripting=not noscript)
                acted = "onerror" in seen["shape"] if noscript else seen["ran"]
                check(acted, "%s: the attack does not act on the frame as text, so this "
                      "check proves nothing" % shape)
                write(frame, unsafe)
                if os.path.exists(os.path.join(work, "hostile.html")):
                    os.remove(os.path.join(work, "hostile.html"))
                refused = convert(hostile, attack)
                check(refused.returncode == 1 and "page frame" in refused.stderr and
                      not os.path.exists(os.path.join(work, "hostile.html")),
                      "%s: the frame is taken: %r" % (shape, unsafe))

                for text in safe:
                    write(frame, text)
                    pages = []
                    for report, title in ((harmless, "Harbour 5K"), (hostile, HOSTILE_TITLE)):
                        made = convert(report, title)
                        check(made.returncode == 0, "%s: a safe frame is refused: %r: %s"
                              % (shape, text, made.stderr))
                        pages.append(report[:-4] + ".html")
                    for scripting in (True, False) if noscript else (True,):
                        where = "%s, script %s: %r" % (shape, "on" if scripting else "off", text)
                        plain, seen = (browser.load(page, scripting) for page in pages)
                        check(not seen["ran"], where + ": the report's script ran")
                        check(seen["shape"] == plain["shape"],
                              where + ": the report's text made elements or attributes:\n"
                              "%s\nagainst\n%s" % (seen["shape"], plain["shape"]))

            # --refresh goes before the </body> the parser sees, not one in a value or a
            # comment, and the page it makes still reloads.
            write(frame, "<!DOCTYPE html><title>{{title}}</title><body>\n"
                  "<p title=\"</body>\">{{report}}</p><!-- </body> -->\n</body></html>\n")
            made = convert(hostile, "Harbour 5K", "--refresh", "1")
            check(made.returncode == 0, "--refresh: the frame is refused: " + made.stderr)
            browser.load(os.path.join(work, "hostile.html"))
            page = browser.js("""({
              title: document.querySelector('p:not(#updated)').title,
              comment: [...document.body.childNodes].filter(n => n.nodeType === 8)
                         .map(n => n.data).join('|'),
              scripts: document.scripts.length, last: document.body.lastElementChild.tagName})""")
            check(page == {"title": "</body>", "comment": " </body> ", "scripts": 1,
                           "last": "SCRIPT"}, "--refresh mangles the page: %r" % page)
            reloaded = False
            for _ in range(40):
                time.sleep(0.1)
                reloaded = browser.js(
                    "performance.getEntriesByType('navigation')[0].type") == "reload"
                if reloaded:
                    break
            check(reloaded, "--refresh: the page does not reload within 4 s")
        finally:
            devtools.close()
    return verdict("hostile frames", failures)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The modern page's Find field and a season's index as a reader's browser shows them:
headless Chromium, driven over its DevTools pipe. Checks that a name typed shows its rows
below page 1's heading only, that #find= in the address fills the field on opening, that
an accent-free spelling finds an accented name, that the empty field gives the whole
report, that without script the page is the whole report, that the field is reachable by
keyboard and named by its label at 390 px and 1280 px, in light and dark mode; follows an
index's links to their pages and titles; and checks that a report written to run script
from a frame's quoted attributes runs nothing. Tidy checks the index first.
Usage: find_and_index.py RPT2HTML. Exit status 77 (skipped) without Chromium or tidy."""

import os
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from modern_page import Checks, DevTools, Page, missing, write  # noqa: E402

HEAD = ["          CLIFFTOP TRAIL 12K",
        "Place Name                 Town              Time",
        "===== ==================== ================= ======="]
NAMES = ["Zo\u00e9 Brisk", "Ada Crag", "Ren\u00e9e O'Dune", "J\u00fcrgen Fern", "Ivo Marsh"]
TOWNS = ["Montr\u00e9al", "Harbourtown", "Z\u00fcrich", "Saint-\u00c9tienne", "Dunmore"]


def make_report(rows, per_page=40, title="CLIFFTOP TRAIL 12K"):
    """Pages of rows, each under the same heading; the town of a row repeats every five."""
    lines = []
    for i in range(rows):
        if i % per_page == 0:
            lines += ["          " + title] + HEAD[1:]
        lines.append("%5d %-20s %-17s 1:%02d:%02d" % (
            i + 1, NAMES[i % len(NAMES)] if i < 100 else "Runner %d" % i,
            TOWNS[i % len(TOWNS)], i // 60 % 60, i % 60))
    return "\r\n".join(lines) + "\r\n"


def shown(report, keep):
    """The report's lines that `keep` takes, as the <pre> shows them."""
    return "".join(line + "\n" for i, line in enumerate(report.split("\r\n")[:-1]) if keep(i, line))


def main():
    if missing("chromium", "tidy"):
        return 77
    rpt2html = sys.argv[1]
    check = Checks("find and index")
    with tempfile.TemporaryDirectory() as work:
        report = make_report(120)
        write(os.path.join(work, "trail.rpt"), report)
        subprocess.run([rpt2html, "-q", "--frame", "modern", "--auto-header",
                        os.path.join(work, "trail.rpt")], check=True)
        # The page after removal: later copies of the heading gone.
        after = shown(report, lambda i, line: not (43 <= i < 46 or 86 <= i < 89)).rstrip("\n")
        lines = after.splitlines()
        heading = "".join(line + "\n" for line in lines[:3])

        def rows(needle):
            return (heading + "".join(line + "\n" for line in lines[3:] if needle(line))).rstrip("\n")

        page_url = "file://" + os.path.join(work, "trail.html")
        devtools = DevTools(os.path.join(work, "profile"))
        try:
            page = Page(devtools)
            for width in (390, 1280):
                for dark in (False, True):
                    where = "%d px%s" % (width, " dark" if dark else "")
                    page.open(page_url, width, dark)
                    check(page.text() == after,
                          where + ": the page opens with the whole report")
                    look = page.js("""(() => {
                      const f = document.getElementById('find'), r = f.getBoundingClientRect();
                      const label = f.labels[0];
                      const bg = getComputedStyle(document.body).color;
                      return {label: label && label.textContent, visible: r.width > 40 &&
                              r.right <= innerWidth, scrolls: document.documentElement.scrollWidth >
                              document.documentElement.clientWidth, bg: bg,
                              status: document.querySelectorAll('[role=status]').length,
                              external: performance.getEntriesByType('resource').length};
                    })()""")
                    check(look["label"] == "Find", where + ": the field's label is not Find")
                    check(look["visible"], where + ": the field is not wholly on screen")
                    check(not look["scrolls"], where + ": the page scrolls sideways")
                    check(look["status"] == 1, where + ": no status element")
                    check(look["external"] == 0, where + ": the page loads other resources")
                    rgb = [int(v) for v in look["bg"][look["bg"].index("(") + 1:-1].split(",")[:3]]
                    check((sum(rgb) > 382) == dark, where + ": text colour %s" % look["bg"])
                    # The keyboard reaches the field first.
                    page.key("Tab", "Tab", 9)
                    check(page.js("document.activeElement.id") == "find",
                          where + ": Tab does not reach the field")

            page.open(page_url)
            page.type("ada")
            want = rows(lambda line: "Ada" in line)
            check(page.text() == want,
                  "typing a name shows other lines than its rows and the heading:\n%r"
                  % page.text()[:400])
            count = len(want.splitlines()) - 3
            check(page.js("document.getElementById('found').textContent") ==
                  "%d lines match" % count, "the status does not say %d lines match" % count)
            # The address follows once the typing pauses.
            check(page.address() == "#find=ada", "the address does not keep the text")
            # Accents and case: "montreal" finds "Montréal", "ZURICH" finds "Zürich".
            for typed, town in (("montreal", "Montr\u00e9al"), ("ZURICH", "Z\u00fcrich")):
                page.clear()
                page.type(typed)
                check(page.text() ==
                      rows(lambda line, t=town: t in line), typed + " does not find " + town)
            page.clear()
            check(page.text() == after,
                  "the empty field does not give the whole report")
            check(page.address() == "", "the empty field leaves #find= in the address")

            # Opening with #find=, percent-encoded.
            page.open(page_url + "#find=" + urllib.parse.quote("Ren\u00e9e O'"))
            check(page.js("document.getElementById('find').value") == "Ren\u00e9e O'",
                  "#find= does not fill the field")
            check(page.text() ==
                  rows(lambda line: "Ren\u00e9e O'" in line), "#find= does not show the rows")
            page.js("location.hash = '#find=zoe'")
            time.sleep(0.2)
            check(page.text() ==
                  rows(lambda line: "Zo\u00e9" in line), "a new #find= is not followed")

            # Without script the page is the whole report and shows no field.
            page.call("Emulation.setScriptExecutionDisabled", value=True)
            page.open(page_url)
            check(page.text(settle=False) == after,
                  "without script the page is not the whole report")
            check(page.js("document.querySelector('.find').offsetParent") is None,
                  "without script the field shows")
            page.call("Emulation.setScriptExecutionDisabled", value=False)

            # A season's index: three reports, their pages by their titles.
            season = os.path.join(work, "season")
            os.mkdir(season)
            titles = ["CLIFFTOP TRAIL 12K", "HARBOUR MILE & FUN RUN", "DUNMORE <NIGHT> 5K"]
            reports = []
            for k, title in enumerate(titles):
                path = os.path.join(season, "race %d.rpt" % (k + 1))
                write(path, make_report(45, title=title))
                reports.append(path)
            out = os.path.join(work, "out")
            subprocess.run([rpt2html, "-q", "--frame", "modern", "--auto-header", "--index",
                            "-d", out] + reports, check=True)
            tidy = subprocess.run(["tidy", "-q", "-e", os.path.join(out, "index.html")],
                                  capture_output=True, text=True)
            check(tidy.returncode == 0, "tidy finds fault with the index:\n" + tidy.stderr)
            page.open("file://" + os.path.join(out, "index.html"))
            links = page.js("[...document.querySelectorAll('a')].map(a => [a.href, a.textContent])")
            check([text for _, text in links] == titles, "the index's links: %r" % links)
            for href, text in links:
                page.open(href)
                check(page.js("document.title") == text, "%s is not titled %s" % (href, text))

            # A report that tries to run script from a frame's quoted attributes.
            frame = os.path.join(work, "frame.html")
            write(frame, "<!DOCTYPE html>\n<html>\n<head>\n<title>{{title}}</title>\n</head>\n"
                  "<body>\n<img alt='{{title}}' src=\"data:,\">\n"
                  "<p title=\"{{report}}\">results</p>\n<pre>{{report}}</pre>\n</body>\n</html>\n")
            attack = os.path.join(work, "attack.rpt")
            write(attack, "x' onerror='document.body.setAttribute(\"data-pwned\",\"yes\")\r\n"
                  "\" onclick=\"document.body.setAttribute('data-pwned','yes')\r\n")
            subprocess.run([rpt2html, "-q", "--frame", frame, attack], check=True)
            page.open("file://" + os.path.join(work, "attack.html"))
            time.sleep(0.3)
            page.js("document.querySelector('p').click()")
            check(page.js("document.body.getAttribute('data-pwned')") is None,
                  "the report's text ran as script")
            check(page.js("document.querySelectorAll('[onerror],[onclick]').length") == 0,
                  "the report's text added an event handler")
        finally:
            devtools.close()
    return check.verdict()


if __name__ == "__main__":
    sys.exit(main())

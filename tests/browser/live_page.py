#!/usr/bin/env python3
"""A live page in a reader's browser: headless Chromium opens the modern page made with
--refresh 1 at a #find= address, as a 390 px phone, scrolls down and sideways in the report;
the page is then rewritten with a new result. The browser must load the new page by itself,
with the address, the scroll and the report's sideways scroll as the reader left them.
Each live page, modern or in a frame of one's own, shows "Updated HH:MM" above the report,
and the date before the time once the page is not today's.
Usage: live_page.py RPT2HTML. Exit status 77 (skipped) when Chromium is not installed."""

import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from modern_page import DevTools, missing, verdict  # noqa: E402

PLACE = """(() => {
  const pre = document.querySelector('pre');
  return {x: scrollX, y: scrollY, left: pre.scrollLeft, hash: location.hash,
          text: pre.textContent};
})()"""


def report(version):
    """Every row holds "Runner", so a find for it keeps every row in view."""
    lines = ["       HOLLOWAY FELL RACE - RESULTS AFTER %d FINISHERS" % (400 + version),
             "Place Name           Club" + " " * 120 + "Time"]
    for i in range(1, 401 + version):
        lines.append("%5d Runner %-9d Fellside Harriers%s 4%d:%02d" % (
            i, i * 7, " " * 110, i % 10, version))
    return "\r\n".join(lines) + "\r\n"


def convert(rpt2html, work, version):
    path = os.path.join(work, "fell.rpt")
    with open(path, "w", newline="") as f:
        f.write(report(version))
    subprocess.run([rpt2html, "--frame", "modern", "--refresh", "1", "-f", "-o",
                    os.path.join(work, "fell.html"), path], check=True)


UPDATED = """(() => {
  const line = document.getElementById('updated'), pre = document.querySelector('pre');
  return line && {text: line.textContent, above: !!pre &&
    !!(line.compareDocumentPosition(pre) & Node.DOCUMENT_POSITION_FOLLOWING)};
})()"""


def check_updated(rpt2html, work, devtools, failures):
    """The "Updated" line of a page just written, of an older one, and of a frame's page."""
    path = os.path.join(work, "fell.rpt")
    modern = os.path.join(work, "stamp.html")
    subprocess.run([rpt2html, "-q", "--frame", "modern", "--refresh", "600", "-f", "-o",
                    modern, path], check=True)
    framed = os.path.join(work, "framed.html")
    examples = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
    subprocess.run([rpt2html, "-q", "--frame", os.path.join(examples, "frame.html"),
                    "--refresh", "600", "-f", "-o", framed, path], check=True)
    older = os.path.join(work, "older.html")
    with open(modern, encoding="utf-8") as f:
        text = f.read()
    with open(older, "w", encoding="utf-8", newline="") as f:
        f.write(re.sub(r'<time datetime="[^"]*">[^<]*</time>',
                       '<time datetime="2025-06-01T18:04:05+02:00">18:04</time>', text))
    cases = [(modern, r"Updated \d\d:\d\d$"), (framed, r"Updated \d\d:\d\d$"),
             (older, r"Updated 2025-06-01 18:04$")]
    session = devtools.new_tab()
    for page, shown in cases:
        devtools.call("Page.navigate", session, url="file://" + page)
        devtools.wait_for("Page.loadEventFired")
        # The line may be drawn a little after the load on a busy machine.
        deadline = time.monotonic() + 15
        while True:
            seen = devtools.call("Runtime.evaluate", session, expression=UPDATED,
                                 returnByValue=True)["result"].get("value")
            if seen or time.monotonic() > deadline:
                break
            time.sleep(0.1)
        name = os.path.basename(page)
        if not seen:
            failures.append("%s shows no Updated line" % name)
            continue
        if not re.match(shown, seen["text"]):
            failures.append("%s shows %r" % (name, seen["text"]))
        if not seen["above"]:
            failures.append("%s shows its Updated line below the report" % name)


def main():
    if missing("chromium"):
        return 77
    rpt2html = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        convert(rpt2html, work, 1)
        devtools = DevTools(os.path.join(work, "profile"))
        try:
            session = devtools.new_tab()
            devtools.call("Emulation.setDeviceMetricsOverride", session, width=390,
                          height=844, deviceScaleFactor=3, mobile=True)
            devtools.call("Page.navigate", session,
                          url="file://" + os.path.join(work, "fell.html") + "#find=Runner")
            devtools.wait_for("Page.loadEventFired")
            devtools.call("Runtime.evaluate", session, expression=(
                "scrollTo(0, 2000); document.querySelector('pre').scrollLeft = 150;"))
            before = devtools.call("Runtime.evaluate", session, expression=PLACE,
                                   returnByValue=True)["result"]["value"]
            convert(rpt2html, work, 2)
            # The reload is the page's own doing, within a second or so.
            devtools.wait_for("Page.loadEventFired")
            deadline = time.monotonic() + 10
            after = None
            while time.monotonic() < deadline:
                # The page reloads each second: a look may fall between two pages.
                seen = devtools.call("Runtime.evaluate", session, expression=PLACE,
                                     returnByValue=True)["result"].get("value")
                if seen and "Runner 2814 " in seen["text"]:  # row 402, new
                    after = seen
                    if after["y"] == before["y"]:
                        break
                time.sleep(0.05)
            if after is None:
                after = {"text": "", "hash": "", "x": None, "y": None, "left": None}
            if "Runner 2814 " not in after["text"]:
                failures.append("the browser did not load the new page by itself")
            if after["hash"] != "#find=Runner":
                failures.append("the address lost its #find=: %r" % after["hash"])
            if before["y"] != 2000 or before["left"] != 150:
                failures.append("the page could not be scrolled: %r" % {
                    k: before[k] for k in ("x", "y", "left")})
            for key in ("x", "y", "left"):
                if after[key] != before[key]:
                    failures.append("the place %s was %r, after the reload %r" % (
                        key, before[key], after[key]))
            check_updated(rpt2html, work, devtools, failures)
        finally:
            devtools.close()
    return verdict("live page", failures)


if __name__ == "__main__":
    sys.exit(main())

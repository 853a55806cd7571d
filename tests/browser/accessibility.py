#!/usr/bin/env python3
"""The modern page and a season's index under an accessibility engine: axe-core, the
version pinned below (installed with npm into the build folder the first time), runs in
headless Chromium on each page at 390 px and 1280 px, in light and dark mode, and every
violation fails the check. The pages: an invented report with age group and sex columns
(as opened, with a runner found, so that its cards and chips are checked too, and live,
with its "Updated" line), the
modern page of every report in ../shared/reports beside the project (skipped with a
message when that folder is missing), and an index.
Usage: accessibility.py RPT2HTML NODE_FOLDER. Exit status 77 (skipped) without Chromium
or npm."""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from modern_page import DevTools, Page, missing, verdict, write  # noqa: E402

AXE = "axe-core@4.10.3"
SHARED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../shared/reports")


def axe_source(node_folder):
    """axe-core's script, installed into node_folder when not there yet."""
    script = os.path.join(node_folder, "node_modules", "axe-core", "axe.min.js")
    if not os.path.exists(script):
        subprocess.run(["npm", "install", "--prefix", node_folder, "--no-audit", "--no-fund",
                        "--silent", AXE], check=True)
    with open(script, encoding="utf-8") as f:
        return f.read()


def runners_report():
    """Rows with a division and a sex column, a bib and names beyond ASCII."""
    lines = ["                      HARBOUR HILL 10K",
             "                   Dunmore, 14 March 2026", "",
             "Place Bib   Name                   S Div   Town             Time",
             "===== ===== ====================== = ===== ================ =======", ]
    names = ["Zo\u00e9 Brisk", "Ada Crag", "Ren\u00e9e O\u2019Dare", "J\u00fcrgen Fern",
             "Ivo Marsh"]
    for i in range(1, 61):
        sex = "F" if i % 2 else "M"
        lines.append("%5d %5d %-22s %s %-5s %-16s %7s" % (
            i, 200 + i * 3, names[i % len(names)], sex, sex + ("2039", "4049", "5059")[i % 3],
            "Harbourtown", "%d:%02d" % (38 + i // 10, i % 60)))
    return "\r\n".join(lines) + "\r\n"


def main():
    if missing("chromium", "npm"):
        return 77
    rpt2html, node_folder = sys.argv[1], sys.argv[2]
    failures = []
    source = axe_source(node_folder)
    with tempfile.TemporaryDirectory() as work:
        pages = []
        own = os.path.join(work, "harbour.rpt")
        write(own, runners_report())
        subprocess.run([rpt2html, "-q", "--frame", "modern", own], check=True)
        own_page = "file://" + os.path.join(work, "harbour.html")
        pages += [own_page, own_page + "#find=O'Dare", own_page + "#bib=209"]
        # Live: the "Updated" line above the report (no reload while it is checked).
        live = os.path.join(work, "harbour-live.html")
        subprocess.run([rpt2html, "-q", "--frame", "modern", "--refresh", "86400", "-o", live,
                        own], check=True)
        pages.append("file://" + live)
        shared = []
        if os.path.isdir(SHARED):
            shared = sorted(os.path.join(SHARED, n) for n in os.listdir(SHARED)
                            if n.endswith(".rpt"))
        else:
            print("accessibility: %s is missing; the shared reports are skipped" % SHARED)
        out = os.path.join(work, "out")
        if shared:
            subprocess.run([rpt2html, "-q", "--frame", "modern", "--auto-header", "--index",
                            "-d", out] + shared, check=True)
            pages += ["file://" + os.path.join(out, os.path.basename(r)[:-4] + ".html")
                      for r in shared]
        else:
            subprocess.run([rpt2html, "-q", "--frame", "modern", "--index", "-d", out, own],
                           check=True)
        pages.append("file://" + os.path.join(out, "index.html"))

        devtools = DevTools(os.path.join(work, "profile"))
        try:
            page = Page(devtools)
            for url in pages:
                for width in (390, 1280):
                    for dark in (False, True):
                        page.open(url, width, dark)
                        page.js(source)
                        answer = page.call(
                            "Runtime.evaluate", awaitPromise=True, returnByValue=True,
                            expression="axe.run(document, {resultTypes: ['violations']})"
                                       ".then(r => r.violations.map(v => [v.id, v.impact,"
                                       " v.nodes.length, v.nodes[0].target.join(' '),"
                                       " v.nodes[0].failureSummary]))")
                        where = "%s at %d px%s" % (os.path.basename(url), width,
                                                   " dark" if dark else "")
                        for rule, impact, count, target, summary in answer["result"]["value"]:
                            failures.append("%s: %s (%s) on %d elements, first %s: %s" % (
                                where, rule, impact, count, target, summary))
        finally:
            devtools.close()
    print("accessibility: %d pages checked in 4 views each" % len(pages))
    return verdict("accessibility", failures)


if __name__ == "__main__":
    sys.exit(main())

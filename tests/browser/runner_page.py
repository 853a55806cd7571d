#!/usr/bin/env python3
"""The modern page as a runner uses it, in headless Chromium: the race's name as a heading
that fits the screen; a number typed found as a bib (then a place), never as any digits;
a name found whatever its accents and apostrophe; #bib= opening one runner's card; each
found row as a card of the report's columns on a phone; the age group and sex chips,
with the keyboard alone; the counts; 44 px targets; the print style; and, on every
report in ../shared/reports beside the project that prints a column rule, the heading
and a runner's card, with the fall-back (no card, lines found) on one that prints none.
On a 100,000-line report, checks that the rows shown in the end are the last search's,
every one, and prints how long each key of a runner's name, a bib and the field's clear
button take, from the key to the screen drawn, typed at once after opening and after a
pause (figures only: tests never time anything).
Usage: runner_page.py RPT2HTML. Exit status 77 (skipped) without Chromium."""

import json
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from accessibility import SHARED, runners_report  # noqa: E402
from modern_page import SETTLED, SHOWN, Checks, DevTools, Page, missing, write  # noqa: E402

# Read once the search is done and the browser has drawn the page.
STATE = SETTLED + """.then(() => {
  const rect = (e) => e.getBoundingClientRect();
  const h1 = document.querySelector('h1'), pre = document.querySelector('pre');
  const cards = document.getElementById('cards');
  return {title: h1 ? h1.textContent : null, h1Right: h1 ? rect(h1).right : 0,
          h1Font: h1 ? getComputedStyle(h1).fontFamily : '', innerWidth: innerWidth,
          found: document.getElementById('found').textContent,
          cards: cards.hidden || getComputedStyle(cards).display === 'none' ? [] :
            [...cards.children].map(li => li.textContent),
          cardsFit: [...cards.children].every(li => li.scrollWidth <= li.clientWidth + 1),
          cardTop: cards.children.length ? rect(cards.children[0]).top : null,
          cardBottom: cards.children.length ? rect(cards.children[0]).bottom : null,
          innerHeight: innerHeight,
          columns: pre.dataset.columns, text: """ + SHOWN + """};
})"""


def big_report(rows):
    """Every thousandth runner's name is spelt with letters that fold to more letters."""
    lines = ["CROSSWIND MARATHON", "",
             "Place Bib   Name                   S Div   Town             Time",
             "===== ===== ====================== = ===== ================ ======="]
    for i in range(1, rows + 1):
        name = "J\u00fcrgen Stra\u00dfe %d" % i if i % 1000 == 0 else "Runner %d Brisk" % i
        lines.append("%5d %5d %-22s %s %-5s %-16s %7s" % (
            i, i + 10000, name, "FM"[i % 2], "F4049", "Harbourtown",
            "%d:%02d:%02d" % (2 + i // 3600, i // 60 % 60, i % 60)))
    return "\r\n".join(lines) + "\r\n"


def many_groups_report():
    """A race of 40 age groups (both sexes, five years each), two runners in each, under a
    title that wraps on a phone."""
    lines = ["             CROSSWIND CITY MARATHON AND HALF MARATHON 2026", "",
             "Place Bib   Name                   S Div   Town             Time",
             "===== ===== ====================== = ===== ================ ======="]
    groups = ["%s%02d%02d" % (sex, age, age + 4) for sex in "FM" for age in range(0, 100, 5)]
    for i in range(1, 2 * len(groups) + 1):
        group = groups[i % len(groups)]
        lines.append("%5d %5d %-22s %s %-5s %-16s %7s" % (
            i, 300 + i, "Runner %d Brisk" % i, group[0], group, "Harbourtown",
            "3:%02d:%02d" % (i // 60, i % 60)))
    return "\r\n".join(lines) + "\r\n"


# Times each key from its event: with the page's layout forced at once ("work"), to the
# screen drawn after it ("drawn"), and to every row found ("all"; none when a later key
# cut the search short). Also the page's opening, and when every line was ready for
# finding (the chips offered).
WATCH = """(() => {
  const field = document.getElementById('find'), pre = document.querySelector('pre');
  const nav = performance.getEntriesByType('navigation')[0];
  window.opened = 'opened in ' + Math.round(nav.loadEventStart) + ' ms';
  const chips = document.getElementById('chips');
  const ready = () => { window.opened += ', every line ready for finding ' +
    Math.max(0, Math.round(performance.now() - nav.loadEventStart)) + ' ms later'; };
  if (!chips.hidden) ready();
  else new MutationObserver((m, o) => { if (!chips.hidden) { ready(); o.disconnect(); } })
    .observe(chips, {attributes: true});
  const marks = window.marks = [];
  let latest = null;
  const ours = (e) => e.type === 'input' || e.target.id === 'clear';
  new MutationObserver(() => {
    if (latest && latest.all === undefined && !pre.hasAttribute('aria-busy'))
      latest.all = performance.now() - latest.t0;
  }).observe(pre, {attributes: true, attributeFilter: ['aria-busy']});
  for (const type of ['input', 'click']) {
    addEventListener(type, (e) => {
      if (!ours(e)) return;
      if (latest && latest.all === undefined) latest.all = null;
      latest = {t0: e.timeStamp};
      marks.push(latest);
    }, true);
    addEventListener(type, (e) => {
      if (!ours(e)) return;
      const mark = latest;
      pre.getBoundingClientRect();
      mark.work = performance.now() - mark.t0;
      if (mark.all === undefined && !pre.hasAttribute('aria-busy')) mark.all = mark.work;
      requestAnimationFrame(() => {
        const after = new MessageChannel();
        after.port1.onmessage = () => { mark.drawn = performance.now() - mark.t0; };
        after.port2.postMessage(0);
      });
    });
  }
})()"""


def type_keys(page, keys, gap=0.12):
    """Keys pressed one by one in the find field, a typist's pause apart ("Backspace",
    "Clear" for its button); each key with its figures."""
    page.js("document.getElementById('find').focus()")
    for key in keys:
        if key == "Backspace":
            page.key("Backspace", "Backspace", 8)
        elif key == "Clear":
            x, y = page.js("(r => [r.x + r.width / 2, r.y + r.height / 2])"
                           "(document.getElementById('clear').getBoundingClientRect())")
            for kind in ("mousePressed", "mouseReleased"):
                page.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                          clickCount=1)
        else:
            page.call("Input.insertText", text=key)
        time.sleep(gap)
    page.settle()
    marks = page.js("window.marks")
    value, names = "", []
    for key in keys:
        value = value[:-1] if key == "Backspace" else "" if key == "Clear" else value + key
        names.append(key if len(key) > 1 else repr(value))
    return list(zip(names, marks))


def first_runner(columns, text):
    """A row's name from the first table with a Name column, as a reader finds it by
    eye: the whole name, or where the column holds more (an age, a mark), its longest
    word."""
    lines = text.split("\n")
    for t, (header, first_row, cols) in enumerate(columns):
        names = [k for k, (_, name) in enumerate(cols) if "name" in name.lower()]
        if not names:
            continue
        k = names[0]
        end = columns[t + 1][0] if t + 1 < len(columns) else len(lines)
        for line in lines[first_row:end]:
            start = cols[k][0]
            stop = cols[k + 1][0] if k + 1 < len(cols) else len(line)
            name = line[start:stop].strip()
            if not line[:start].strip():
                continue
            if re.match(r"^[A-Za-z][A-Za-z ,.'-]{3,}$", name):
                return name
            words = re.findall(r"[A-Za-z][A-Za-z'-]{3,}", name)
            if words:
                return max(words, key=len)
    return None


def main():
    if missing("chromium"):
        return 77
    rpt2html = sys.argv[1]
    check = Checks("runner page")

    with tempfile.TemporaryDirectory() as work:
        own = os.path.join(work, "harbour.rpt")
        write(own, runners_report())
        subprocess.run([rpt2html, "-q", "--frame", "modern", "--title", "Harbour Hill 10K",
                        "--lang", "en-GB", own], check=True)
        url = "file://" + os.path.join(work, "harbour.html")
        big = os.path.join(work, "big.rpt")
        big_text = big_report(100000)
        write(big, big_text)
        subprocess.run([rpt2html, "-q", "--frame", "modern", big], check=True)

        devtools = DevTools(os.path.join(work, "profile"))
        try:
            page = Page(devtools)

            def state():
                return page.js(STATE, wait=True)

            def find(text, width=390):
                page.open(url + "#find=" + text, width)
                return state()

            # The title as a heading; the lang given.
            seen = find("")
            check(seen["title"] == "Harbour Hill 10K", "the heading: %r" % seen["title"])
            check(page.js("document.documentElement.lang") == "en-GB", "the page's language")
            check(seen["text"].count("\n") >= 60, "the page opens with the whole report")

            # A number: the bib exactly, then the place; never any digits.
            seen = find("209")  # bib of place 3; "209" is no place, and times hold no 209
            check(seen["found"] == "1 line matches", "209: %r" % seen["found"])
            check(len(seen["cards"]) == 1 and "Bib 209" in seen["cards"][0] and
                  "Place 3" in seen["cards"][0], "209's card: %r" % seen["cards"])
            seen = find("40")
            check(seen["found"] == "1 line matches" and "Place 40" in seen["cards"][0],
                  "40 as a place: %r %r" % (seen["found"], seen["cards"][:1]))
            seen = find("9999")
            check(seen["found"] == "No lines match", "9999: %r" % seen["found"])
            # Names: case, accents and the apostrophe.
            for typed in ("o'dare", "O%E2%80%99Dare", "RENEE"):
                seen = find(typed)
                check(seen["found"] == "12 lines match", "%s: %r" % (typed, seen["found"]))
                check(len(seen["cards"]) == 12 and all(
                    "Name Ren\u00e9e O\u2019Dare" in c for c in seen["cards"]),
                    "%s's cards: %r" % (typed, seen["cards"][:2]))
                check(seen["cardsFit"], "a card is wider than the phone")
            # A card reads every column by its name, in order.
            seen = find("Zo%C3%A9")
            check(seen["cards"][0] == "Place 5 \u00b7 Bib 215 \u00b7 Name Zo\u00e9 Brisk \u00b7 "
                  "S F \u00b7 Div F5059 \u00b7 Town Harbourtown \u00b7 Time 38:05",
                  "a card: %r" % seen["cards"][:1])
            # On a wide screen the rows only, unless one runner's card is asked for.
            seen = find("Zo%C3%A9", 1280)
            check(seen["cards"] == [], "cards on a wide screen")
            page.open(url + "#bib=215", 1280)
            seen = state()
            check(len(seen["cards"]) == 1 and "Bib 215" in seen["cards"][0],
                  "#bib=215: %r" % seen["cards"])
            check(page.js("document.getElementById('find').value") == "215",
                  "#bib= fills the field")

            # The counts, the placeholder, the targets.
            seen = find("Harbourtown")
            check(seen["found"] == "60 lines match", "60: %r" % seen["found"])
            sizes = page.js("""[...document.querySelectorAll('#find, #clear, .chips button')]
                .map(e => [e.id || e.textContent, e.getBoundingClientRect().height,
                           e.getBoundingClientRect().width])""")
            check(len(sizes) > 4, "no chips: %r" % sizes)
            for name, height, width in sizes:
                check(height >= 44 and width >= 44, "%s is %dx%d px" % (name, width, height))
            check(page.js("document.getElementById('find').placeholder") ==
                  "Name, bib or age group", "the placeholder")

            # Keyboard only: Tab reaches the field, its clear button, each chip and the
            # report; a chip pressed with the space bar narrows what is found.
            page.open(url, 390)
            order = []
            for _ in range(12):
                page.key("Tab", "Tab", 9)
                order.append(page.js("(e => e.id || (e.tagName === 'BUTTON' ? e.textContent :"
                                     " e.tagName))(document.activeElement)"))
            check(order[0] == "find" and "PRE" in order and "F" in order and "M4049" in order,
                  "the keyboard's way through the page: %r" % order)
            page.js("[...document.querySelectorAll('.chips button')]"
                    ".find(b => b.textContent === 'F').focus()")
            page.key(" ", "Space", 32, " ")
            seen = state()
            check(seen["found"] == "30 lines match", "the F chip: %r" % seen["found"])
            page.type("brisk")
            seen = state()
            check(seen["found"] == "6 lines match", "F and brisk: %r" % seen["found"])
            check(page.js("document.querySelector('.chips button[aria-pressed=true]')"
                          ".parentElement.getAttribute('aria-label')") == "Sex",
                  "the chips' group is not labelled")

            # Print: no find bar, chips or cards; the report's columns fit the paper.
            page.open(url + "#find=brisk", 390)
            page.call("Emulation.setEmulatedMedia", media="print")
            printed = page.js("""(() => {
              const shown = (s) => [...document.querySelectorAll(s)].some(e => e.offsetParent);
              const mm = 96 / 25.4;
              const lines = document.querySelector('pre .lines:not([hidden])');
              const paper = (document.documentElement.classList.contains('wide') ? 277 : 186) * mm;
              return {bars: shown('.find, .chips, .cards li'),
                      fits: lines.getBoundingClientRect().width <= paper};
            })()""")
            page.call("Emulation.setEmulatedMedia", media="")
            check(not printed["bars"], "the find bar, chips or cards print")
            check(printed["fits"], "the report's columns are wider than the paper")

            # A race of many age groups: the found runner's card, not the chips, fills the
            # phone's first screen.
            write(os.path.join(work, "many.rpt"), many_groups_report())
            subprocess.run([rpt2html, "-q", "--frame", "modern", os.path.join(work, "many.rpt")],
                           check=True)
            page.open("file://" + os.path.join(work, "many.html") + "#find=Runner%2077%20", 390)
            seen = state()
            check(len(seen["cards"]) == 1 and "Bib 377" in seen["cards"][0] and
                  page.js("document.querySelectorAll('.chips button').length") == 42,
                  "many groups' card: %r" % seen["cards"])
            check(seen["cardTop"] is not None and seen["cardTop"] <= seen["innerHeight"] / 2,
                  "with 40 age groups the card starts %r px down a screen of %r px"
                  % (seen["cardTop"], seen["innerHeight"]))

            # Every shared report with a column rule: its heading in sight, a runner's card.
            if not os.path.isdir(SHARED):
                print("runner page: %s is missing; the shared reports are skipped" % SHARED)
            else:
                out = os.path.join(work, "shared")
                reports = sorted(n for n in os.listdir(SHARED) if n.endswith(".rpt"))
                subprocess.run([rpt2html, "-q", "--frame", "modern", "--auto-header", "-d", out]
                               + [os.path.join(SHARED, n) for n in reports], check=True)
                with_rule, without = [], []
                for name in reports:
                    with open(os.path.join(SHARED, name), "rb") as f:
                        ruled = re.search(rb"(?m)^ *=+( +=+)+ *\r?$", f.read()) is not None
                    shared_url = "file://" + os.path.join(out, name[:-4] + ".html")
                    page.open(shared_url, 390)
                    seen = state()
                    check(seen["h1Right"] <= seen["innerWidth"] and seen["title"],
                          "%s: the heading is off-screen" % name)
                    columns = json.loads(seen["columns"])
                    runner = first_runner(columns, seen["text"]) if ruled else None
                    check(not ruled or runner, "%s: its column rule gives no runner" % name)
                    if ruled and runner:
                        with_rule.append(name[:2])
                        page.open(shared_url + "#find=" + runner, 390)
                        seen = state()
                        check(seen["cards"] and all(runner in c for c in seen["cards"][:1]),
                              "%s: no card for %s: %r" % (name, runner, seen["cards"][:1]))
                        check(seen["cardsFit"], "%s: a card is wider than the phone" % name)
                        check(seen["cardBottom"] is not None and
                              seen["cardBottom"] <= seen["innerHeight"],
                              "%s: the card is below the first screen (%r of %r px)"
                              % (name, seen["cardBottom"], seen["innerHeight"]))
                    elif not columns:
                        without.append(name[:2])
                        word = next(w for w in seen["text"].split() if len(w) > 4)
                        page.open(shared_url + "#find=" + word, 390)
                        seen = state()
                        check("match" in seen["found"] and not seen["cards"],
                              "%s: %s without columns: %r" % (name, word, seen["found"]))
                check(len(with_rule) >= 8, "only %r give a runner's card" % with_rule)
                check(without, "no shared report without columns")
                print("runner page: a runner's card on the shared reports %s; no columns, so "
                      "lines only, on %s" % (" ".join(with_rule), " ".join(without)))

            # 100,000 lines: a runner's name typed key by key, a mistake taken back, the
            # field cleared, a bib typed; first the moment the page has opened, then once
            # it has been open a while. Figures only: tests never time anything.
            big_url = "file://" + os.path.join(work, "big.html")
            for when in ("at once after opening", "after a pause"):
                page.open(big_url, 1280)
                page.js(WATCH)
                if when == "after a pause":
                    page.js("new Promise(r => setTimeout(r, 3000))", wait=True)
                typed = type_keys(page, list("Runner 4711") + ["Backspace", "Clear"] +
                                  list("12345") + ["Clear"])
                print("runner page: 100,000 lines %s: %s" % (when, page.js("window.opened")))
                print("runner page: 100,000 lines, typed %s, ms from key to screen drawn (to "
                      "every row found in the page): %s" % (when, ", ".join(
                          "%s %.0f (%s)" % (key, mark["drawn"], "cut short" if mark.get(
                              "all") is None else "%.0f" % mark["all"]) for key, mark in typed)))
                for what, figure in (("to screen drawn", "drawn"),
                                     ("with its layout forced at once", "work")):
                    ms = sorted(mark[figure] for _, mark in typed)
                    print("runner page: 100,000 lines, typed %s, a key %s: median %.0f ms, "
                          "slowest %.0f ms" % (when, what, ms[len(ms) // 2], ms[-1]))

            # Whatever the keys, the rows shown in the end are the last search's, every one.
            lines = big_text.replace("\r\n", "\n").rstrip("\n").split("\n")
            for keys, keep, counted in (
                    (["r", "runner 4711"], lambda line: "Runner 4711" in line, True),
                    (["runner 4711", "brisk"], lambda line: "Brisk" in line, True),
                    (["brisk", "strasse"], lambda line: "Stra\u00dfe" in line, True),
                    (["r", "12345"], lambda line: line.startswith(" 2345 12345 "), True),
                    (["brisk", ""], lambda line: True, False)):
                page.js("(keys => { const f = document.getElementById('find');"
                        " for (const k of keys) { f.value = k; f.dispatchEvent(new Event('input'))"
                        "; } })(%s)" % json.dumps(keys))
                want = [line for line in lines if keep(line)]
                shown_lines = page.text().split("\n")
                check(shown_lines == want, "%r then %r: %d lines shown, %d wanted" % (
                    keys[0], keys[1], len(shown_lines), len(want)))
                check(page.js("document.getElementById('found').textContent") ==
                      ("%d line%s match%s" % (len(want), "s" * (len(want) != 1),
                                              "es" * (len(want) == 1)) if counted else ""),
                      "%r then %r: the count" % tuple(keys))
        finally:
            devtools.close()
    return check.verdict()


if __name__ == "__main__":
    sys.exit(main())

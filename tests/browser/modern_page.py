#!/usr/bin/env python3
"""The modern page as a reader's browser shows it: headless Chromium, driven over its
DevTools pipe, loads the modern page of a generated report as a 390 px phone and as a
1280 px desktop window, and checks that the page itself never scrolls sideways, that
the report's text is at least 12 px high, and that the text shown is the report's,
letters and all. Before that, tidy checks the page and the example frame's page, each also live.
Usage: modern_page.py RPT2HTML [--screenshot PNG]   (PNG: the phone's view, for the
docs/page.md). Exit status 77 (skipped) when Chromium or tidy is not installed."""

import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                  "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--remote-debugging-pipe"]

# Screens: width, height, device pixels per CSS pixel, a phone's or not.
SCREENS = [(390, 844, 3, True), (1280, 800, 1, False)]

PROBE = """(() => {
  const pre = document.querySelector('pre');
  const root = document.documentElement;
  return {innerWidth: innerWidth, scrollWidth: root.scrollWidth, clientWidth: root.clientWidth,
          fontSize: parseFloat(getComputedStyle(pre).fontSize), text: pre.innerText,
          preScrolls: pre.scrollWidth > pre.clientWidth};
})()"""


def missing(*tools):
    """True, having said which, when a tool the check needs is not installed."""
    for tool in tools:
        if shutil.which(tool) is None:
            print(tool + " is not installed (scripts/deps.sh installs it); skipped")
            return True
    return False


def verdict(check, failures):
    """Prints each failure under the check's name; the exit status."""
    for failure in failures:
        print(check + ": " + failure)
    return 1 if failures else 0


class Checks:
    """The failures of one check, gathered as it goes: checks(ok, what) keeps `what`
    when `ok` is false."""

    def __init__(self, name):
        self.name = name
        self.failures = []

    def __call__(self, ok, what):
        if not ok:
            self.failures.append(what)

    def verdict(self):
        return verdict(self.name, self.failures)


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)


# The lines the report's block shows, without a final line break: the lines of its boxes
# that are not set aside. Read from the page's elements rather than as drawn text, since
# blocks off the screen (below the cards on a phone) are not drawn at all.
SHOWN = """(() => {
  const pre = document.querySelector('pre');
  const boxes = [...pre.querySelectorAll('.lines')].filter(l => !l.hidden);
  if (!boxes.length) return pre.textContent;
  return boxes.map(l => [...l.querySelectorAll('.chunk > .chunk')].map(c => c.textContent)
    .join('\\n')).join('\\n');
})()"""


def make_report():
    """A report wider than a phone, with letters beyond ASCII and markup characters."""
    head = ["              COURSE DES CR\u00caTES 10K \u2013 HARBOURTOWN",
            "Place Name                      Town              Age  Time     Pace  <5K & 10K>",
            "===== ========================= ================= ===  =======  ====  ==========="]
    names = ["Zo\u00e9 Brisk", "J\u00fcrgen Fern", "\u00c5sa N\u00f8rgaard", "Ren\u00e9e O'Dune",
             "\u0141ukasz \u017bak", "Ada Crag"]
    towns = ["Montr\u00e9al", "Z\u00fcrich", "K\u00f8benhavn", "Saint-\u00c9tienne",
             "\u0141\u00f3d\u017a", "Harbourtown"]
    lines = list(head)
    for i in range(1, 31):
        lines.append("%5d %-25s %-17s %3d  %7s  %4s  %s" % (
            i, names[i % len(names)], towns[i % len(towns)], 20 + i, "41:%02d" % i, "4:07",
            "\u20ac 5 & <ok>"))
    return "\r\n".join(lines) + "\r\n"


class DevTools:
    def __init__(self, profile):
        to_chrome_r, self.to_chrome = os.pipe()
        self.from_chrome, from_chrome_w = os.pipe()
        # Chromium reads commands on descriptor 3 and writes answers on 4; dup2 leaves
        # them open across exec, and Python opens every other descriptor close-on-exec.
        def fds():
            # Copied out of the way first: either end may itself be descriptor 3 or 4.
            reading, writing = os.dup(to_chrome_r), os.dup(from_chrome_w)
            os.dup2(reading, 3)
            os.dup2(writing, 4)
        self.proc = subprocess.Popen(
            ["chromium"] + CHROMIUM_FLAGS + ["--user-data-dir=" + profile, "about:blank"],
            preexec_fn=fds, close_fds=False,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_chrome_r)
        os.close(from_chrome_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def _read(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.from_chrome, 65536)
            if not chunk:
                raise RuntimeError("Chromium closed its DevTools pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def new_tab(self):
        """A blank tab with its page events on; its session."""
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        self.call("Page.enable", session)
        return session

    def call(self, method, session=None, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self.to_chrome, json.dumps(message).encode() + b"\0")
        while True:
            answer = self._read()
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError("%s: %s" % (method, answer["error"]))
                return answer["result"]
            self.events.append(answer)

    def wait_for(self, method):
        while True:
            for k, event in enumerate(self.events):
                if event.get("method") == method:
                    del self.events[k]
                    return event
            self.events.append(self._read())

    def close(self):
        try:
            self.call("Browser.close")
        except (RuntimeError, OSError):
            pass
        try:
            self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()

# Once no search is still filling the report's block (it is busy meanwhile) and the page
# has drawn what it shows.
SETTLED = """new Promise(done => {
  const look = () => document.querySelector('pre[aria-busy]') ? setTimeout(look, 10) :
    requestAnimationFrame(() => requestAnimationFrame(done));
  look();
})"""


class Page:
    """One tab of a DevTools browser, opened at a given screen width and colour scheme."""

    def __init__(self, devtools):
        self.d = devtools
        self.s = devtools.new_tab()

    def call(self, method, **params):
        return self.d.call(method, self.s, **params)

    def open(self, url, width=390, dark=False):
        self.call("Emulation.setDeviceMetricsOverride", width=width,
                  height=844 if width < 800 else 800, deviceScaleFactor=1, mobile=width < 800)
        self.call("Emulation.setEmulatedMedia", features=[
            {"name": "prefers-color-scheme", "value": "dark" if dark else "light"}])
        # From a blank page, so that a new #find= on the same page loads it afresh.
        for address in ("about:blank", url):
            self.call("Page.navigate", url=address)
            self.d.wait_for("Page.loadEventFired")

    def js(self, expression, wait=False):
        """The value of a script; with wait, of the promise it gives."""
        answer = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=wait)
        if "exceptionDetails" in answer:
            raise RuntimeError("%s: %s" % (expression, answer["exceptionDetails"]))
        return answer["result"].get("value")

    def settle(self):
        self.js(SETTLED, wait=True)

    def text(self, settle=True):
        """The report's lines as the page shows them once its search is done, without a
        final line break."""
        if settle:
            self.settle()
        return self.js(SHOWN).rstrip("\n")

    def address(self):
        """The page's address after its find field's text, once the typing has paused."""
        self.js("new Promise(r => setTimeout(r, 500))", wait=True)
        return self.js("location.hash")

    def clear(self):
        self.js("{ const f = document.getElementById('find'); f.value = '';"
                " f.dispatchEvent(new Event('input')); }")

    def type(self, text):
        self.js("document.getElementById('find').focus()")
        self.call("Input.insertText", text=text)

    def key(self, key, code, number, text=""):
        """A key pressed and let go."""
        self.call("Input.dispatchKeyEvent", type="keyDown", key=key, code=code,
                  windowsVirtualKeyCode=number, text=text)
        self.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code,
                  windowsVirtualKeyCode=number)


def main():
    if missing("chromium", "tidy"):
        return 77
    rpt2html = sys.argv[1]
    screenshot = sys.argv[sys.argv.index("--screenshot") + 1] if "--screenshot" in sys.argv else None
    failures = []
    with tempfile.TemporaryDirectory() as work:
        report = make_report()
        report_path = os.path.join(work, "crete.rpt")
        page_path = os.path.join(work, "crete.html")
        with open(report_path, "w", encoding="utf-8", newline="") as f:
            f.write(report)
        subprocess.run([rpt2html, "--frame", "modern", "-o", page_path, report_path], check=True)
        expected = report.replace("\r\n", "\n")
        examples = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../examples")
        framed = os.path.join(work, "framed.html")
        subprocess.run([rpt2html, "--frame", os.path.join(examples, "frame.html"), "-o", framed,
                        os.path.join(examples, "week12.rpt")], check=True)
        # Live, with the "Updated" line above the report: in the modern page, and in a frame
        # that does not place it.
        live = os.path.join(work, "crete-live.html")
        subprocess.run([rpt2html, "--frame", "modern", "--refresh", "60", "-o", live,
                        report_path], check=True)
        live_framed = os.path.join(work, "week12-live.html")
        subprocess.run([rpt2html, "--frame", os.path.join(examples, "frame.html"), "--refresh",
                        "60", "-o", live_framed, os.path.join(examples, "week12.rpt")],
                       check=True)
        for page in (page_path, framed, live, live_framed):
            checked = subprocess.run(["tidy", "-q", "-e", page], capture_output=True, text=True)
            if checked.returncode != 0:
                failures.append("tidy finds fault with %s:\n%s" % (
                    os.path.basename(page), checked.stderr))

        devtools = DevTools(os.path.join(work, "profile"))
        try:
            session = devtools.new_tab()
            for width, height, scale, mobile in SCREENS:
                devtools.call("Emulation.setDeviceMetricsOverride", session, width=width,
                              height=height, deviceScaleFactor=scale, mobile=mobile)
                devtools.call("Page.navigate", session, url="file://" + page_path)
                devtools.wait_for("Page.loadEventFired")
                # The page lays its report out after the load, in steps: on a busy machine
                # the text may be drawn a little later.
                deadline = time.monotonic() + 15
                while True:
                    seen = devtools.call("Runtime.evaluate", session, expression=PROBE,
                                         returnByValue=True)["result"]["value"]
                    if (seen["text"].rstrip("\n") == expected.rstrip("\n") or
                            time.monotonic() > deadline):
                        break
                    time.sleep(0.1)
                where = "%d px wide" % width
                if seen["innerWidth"] != width:
                    failures.append("%s: laid out %d px wide" % (where, seen["innerWidth"]))
                if seen["scrollWidth"] > seen["clientWidth"]:
                    failures.append("%s: the page scrolls sideways (%d px in %d px)" % (
                        where, seen["scrollWidth"], seen["clientWidth"]))
                if seen["fontSize"] < 12:
                    failures.append("%s: the report's text is %.1f px high" % (
                        where, seen["fontSize"]))
                # The block's last line break is no line of its own.
                if seen["text"].rstrip("\n") != expected.rstrip("\n"):
                    failures.append("%s: the text shown is not the report's:\n%r\n%r" % (
                        where, seen["text"][:300], expected[:300]))
                if mobile and not seen["preScrolls"]:
                    failures.append("%s: the report's block does not scroll" % where)
                if mobile and screenshot:
                    # The top of the page, two device pixels to a CSS pixel.
                    clip = {"x": 0, "y": 0, "width": width, "height": 640, "scale": 2 / scale}
                    shot = devtools.call("Page.captureScreenshot", session, format="png",
                                         clip=clip)
                    with open(screenshot, "wb") as f:
                        f.write(base64.b64decode(shot["data"]))
        finally:
            devtools.close()
    return verdict("modern page", failures)


if __name__ == "__main__":
    sys.exit(main())

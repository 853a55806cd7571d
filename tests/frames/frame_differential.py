#!/usr/bin/env python3
"""Holds the frame reader to html5lib, a parser that follows the HTML standard.

Random frames, made of the pieces where browsers and simple readers part ways (script data
and its escapes, comments, foreign content and its integration points, <noscript>, raw
text, attributes with and without quotes, <meta> declarations), go through FRAME_PAGES,
which answers for each the page with its places filled by a marker, or that the frame is
refused. Each page is parsed with script on and with script off; a marker must stand only
in text of an HTML element that is neither script nor style and has no <svg> or <math>
around it, in a comment, or in an attribute value that a browser neither runs, loads nor
reads as a declaration; and no page may declare a charset other than UTF-8. Refusing a
frame that is in fact safe is the lesser fault, and only counted.

usage: frame_differential.py FRAME_PAGES [FRAMES [SEED]]
"""

import random
import subprocess
import sys

try:
    import html5lib
except ImportError:
    print("html5lib is not installed (python3-html5lib); skipped")
    sys.exit(77)

HTML = "{http://www.w3.org/1999/xhtml}"
MARK = "QZXQ"

PIECES = [
    "<p>", "</p>", "<div>", "</div>", "<b>", "</b>", "<table>", "<td>", "</table>",
    "<select>", "</select>", "<template>", "</template>", "<head>", "</head>", "<body>",
    "</body>", "<title>", "</title>", "<textarea>", "</textarea>", "<style>", "</style>",
    "<script>", "</script>", "<script><!--", "<!--<script>", "-->", "<!--", "--!>", "--",
    "<noscript>", "</noscript>", "<iframe>", "</iframe>", "<xmp>", "</xmp>", "<svg>",
    "</svg>", "<math>", "</math>", "<desc>", "</desc>", "<foreignObject>", "</foreignObject>",
    "<mtext>", "</mtext>", "<mi>", "<annotation-xml encoding=\"text/html\">",
    "</annotation-xml>", "<![CDATA[", "]]>", "<img alt=\"", "<img alt='", "<img alt=",
    "<a title=\"", "<a href=\"", "<p onclick=\"", "<p style=\"", "\"", "'", ">", "/>", "<",
    "</", " ", "\n", "x", "<!DOCTYPE html>", "<meta charset=\"{{charset}}\">",
    "<meta charset=\"iso-2022-jp\">", "<meta http-equiv=\"refresh\" content=\"",
    "<meta name=\"d\" content=\"", "<font color=red>", "<br>", "</br>", "<plaintext>",
    "{{title}}", "{{report}}", "{{title}}", "{{report}}",
]

RUNS_OR_LOADS = {
    "href", "src", "action", "formaction", "srcset", "imagesrcset", "data", "poster",
    "background", "cite", "longdesc", "lowsrc", "dynsrc", "codebase", "classid", "archive",
    "profile", "usemap", "manifest", "icon", "ping", "srcdoc", "style",
}
UTF8 = {"utf-8", "utf8", "unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8",
        "x-unicode20utf8"}


def frame(rng):
    pieces = [rng.choice(PIECES) for _ in range(rng.randint(3, 18))]
    if "{{report}}" not in pieces:
        pieces.insert(rng.randint(0, len(pieces)), "{{report}}")
    return "".join(pieces)


def charset_of(content):
    lower = content.lower()
    at = lower.find("charset")
    if at < 0:
        return None
    rest = lower[at + 7:].lstrip()
    if not rest.startswith("="):
        return None
    return rest[1:].strip().strip("\"'").split(";")[0].strip()


def faults(root):
    """Where the markers stand unsafely in the tree, as text."""
    found = []

    def text_unsafe(chain):
        for element in chain:
            if not element.tag.startswith(HTML):
                return "text inside <%s>" % element.tag.split("}")[-1]
            if element.tag in (HTML + "script", HTML + "style"):
                return "text inside <%s>" % element.tag[len(HTML):]
        return None

    def walk(element, chain):
        tag = element.tag
        if not isinstance(tag, str):  # a comment
            return
        if tag == "<!DOCTYPE>":
            if MARK in (element.text or ""):
                found.append("in the doctype")
            return
        if MARK in tag:
            found.append("in an element's name")
        here = chain + [element]
        html = tag.startswith(HTML)
        name = tag[len(HTML):] if html else tag
        for attribute, value in element.attrib.items():
            local = attribute.split("}")[-1].lower()
            if MARK in attribute:
                found.append("in an attribute's name")
            elif MARK in value:
                if (not html or local.startswith("on") or local in RUNS_OR_LOADS
                        or (name == "meta" and (local in ("charset", "http-equiv") or
                                                ("http-equiv" in element.attrib and
                                                 local == "content")))):
                    found.append("in the attribute %s of <%s>" % (local, name))
        if html and name == "meta":
            charset = element.attrib.get("charset")
            if charset is not None and charset.strip().lower() not in UTF8:
                found.append("a charset %r declared" % charset)
            if element.attrib.get("http-equiv", "").lower() == "content-type":
                named = charset_of(element.attrib.get("content", ""))
                if named is not None and named not in UTF8:
                    found.append("a charset %r declared" % named)
        if MARK in (element.text or ""):
            why = text_unsafe(here)
            if why:
                found.append(why)
        for child in element:
            walk(child, here)
            if MARK in (child.tail or ""):
                why = text_unsafe(here)
                if why:
                    found.append(why)

    walk(root, [])
    return found


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 4000
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 36)
    frames = [frame(rng) for _ in range(count)]
    answer = subprocess.run([sys.argv[1]], input="\0".join(frames).encode() + b"\0",
                            stdout=subprocess.PIPE, check=True).stdout
    pages = answer.split(b"\0")[:-1]
    assert len(pages) == len(frames), (len(pages), len(frames))
    accepted = 0
    unsafe = []
    for text, page in zip(frames, pages):
        if page == b"refused":
            continue
        accepted += 1
        for scripting in (True, False):
            parser = html5lib.HTMLParser(tree=html5lib.getTreeBuilder("etree"))
            root = parser.parse(page.decode("utf-8"), scripting=scripting)
            for fault in faults(root):
                unsafe.append((text, scripting, fault))
    print("%d frames, %d accepted, %d refused; %d accepted with a place no escaping "
          "makes safe" % (count, accepted, count - accepted, len(unsafe)))
    for text, scripting, fault in unsafe[:20]:
        print("  script %s: %s: %r" % ("on" if scripting else "off", fault, text))
    return 1 if unsafe else 0


if __name__ == "__main__":
    sys.exit(main())

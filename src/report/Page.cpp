#include "report/Page.h"

#include "report/Columns.h"
#include "report/Cp1252.h"
#include "report/Descriptors.h"
#include "report/Errors.h"
#include "report/LineText.h"
#include "report/Scan.h"

#include <algorithm>
#include <cstdint>

namespace report {

const std::array<std::string_view, 14> kPageOpening = {
    R"(<!doctype html public "-//w3c//dtd html 4.0 transitional//en">)",
    R"(<html>)",
    R"(<head>)",
    R"(<meta http-equiv="Content-Type" content="text/html; charset=iso-8859-1">)",
    R"(<meta http-equiv="content-type" content="text/html; charset=ISO-8859-1">)",
    R"(<meta name="GENERATOR" content="Mozilla/4.7 [en] (Win98; I) [Netscape]">)",
    R"(<title>Corvane Race Results</title>)",
    R"(</head>)",
    R"(<body>)",
    R"(<tt><font size=+1></font></tt>&nbsp;)",
    R"(<table WIDTH="300" >)",
    R"(<tr>)",
    R"(<td VALIGN=TOP NOWRAP WIDTH="850"><tt><font size=+1>)",
    R"(<PRE><small>)",
};

const std::array<std::string_view, 7> kPageClosing = {
    R"(</small></PRE>)",
    R"(</font></tt></td>)",
    R"(</tr>)",
    R"(</table>)",
    R"(<tt><font size=-1></font></tt>)",
    R"(</body>)",
    R"(</html>)",
};

namespace {

constexpr std::array<std::string_view, 256> kEntity = [] {
    std::array<std::string_view, 256> t{};
    t['&'] = "&amp;";
    t['<'] = "&lt;";
    t['>'] = "&gt;";
    t['"'] = "&quot;";
    t['\''] = "&#39;";
    return t;
}();

// How a page shows the report's text: which bytes it escapes and what its letters become.
enum class Escaping {
    Bytes,      // &, < and >; every other byte as it stands (a Windows-1252 page)
    References, // &, < and >; UTF-8 letters from U+0080 up as decimal references
    Utf8,       // &, < and >; the text as UTF-8 from the report's encoding
    Utf8Quotes, // as Utf8, and both quotes too, for text a frame puts in an attribute
};

// What a page shows for a character. The C1 controls would become other letters as
// references (browsers read &#128; to &#159; as Windows-1252's), and the noncharacters
// make a page invalid: each shows as the replacement character instead.
char32_t shownAs(char32_t ch) {
    const bool c1 = ch >= 0x80 && ch <= 0x9F;
    const bool nonCharacter = (ch >= 0xFDD0 && ch <= 0xFDEF) || (ch & 0xFFFE) == 0xFFFE;
    return c1 || nonCharacter ? U'\uFFFD' : ch;
}

// Writes text escaped to `out`, stretch by stretch: the bytes that need a change are
// rare, so each stretch between them goes out whole.
void escapeTo(std::string_view text, Escaping how, Encoding encoding, const PageOutput& out) {
    const bool high = how != Escaping::Bytes;
    const char* p = text.data();
    const char* const end = p + text.size();
    std::string letter;
    while (p != end) {
        const char* stop = how == Escaping::Utf8Quotes
                               ? findAny<'&', '<', '>', '"', '\''>(p, end, high)
                               : findAny<'&', '<', '>'>(p, end, high);
        if (stop != p) {
            out(std::string_view(p, static_cast<std::size_t>(stop - p)));
        }
        if (stop == end) {
            break;
        }
        const auto b = static_cast<unsigned char>(*stop);
        if (b < 0x80) {
            out(kEntity[b]);
            p = stop + 1;
            continue;
        }
        letter.clear();
        if (encoding == Encoding::Windows1252) {
            // Only a UTF-8 page stops at these: the classic page keeps the byte.
            appendUtf8(letter, shownAs(cp1252ToUnicode(b)));
            p = stop + 1;
        } else {
            const Utf8Char c =
                decodeUtf8(std::string_view(stop, static_cast<std::size_t>(end - stop)));
            const char32_t ch = shownAs(c.ch);
            if (how == Escaping::References) {
                letter = "&#" + std::to_string(static_cast<std::uint32_t>(ch)) + ";";
            } else {
                appendUtf8(letter, ch);
            }
            p = stop + c.length;
        }
        out(letter);
    }
}

void putOpening(const PageOutput& out) {
    for (const std::string_view line : kPageOpening) {
        out(line);
        out(kBreak);
    }
}

// Appended lines follow a final break, or bring their own break before them.
void putClosing(bool endsWithBreak, const PageOutput& out) {
    for (const std::string_view line : kPageClosing) {
        if (endsWithBreak) {
            out(line);
            out(kBreak);
        } else {
            out(kBreak);
            out(line);
        }
    }
}

bool endsWithBreak(const LineList& report) {
    return report.text().empty() || report.trailingBreak();
}

} // namespace

std::string escapeHtml(std::string_view text, Encoding encoding) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    escapeTo(text, encoding == Encoding::Utf8 ? Escaping::References : Escaping::Bytes, encoding,
             [&out](std::string_view bytes) { out += bytes; });
    return out;
}

void WritePage(const LineList& report, const PageOutput& out) {
    putOpening(out);
    const Encoding encoding = report.encoding();
    escapeTo(report.text(), encoding == Encoding::Utf8 ? Escaping::References : Escaping::Bytes,
             encoding, out);
    putClosing(endsWithBreak(report), out);
}

namespace {

// The modern frame. The first line break inside <pre> is not the report's: an HTML
// parser drops it, so a report that starts with a blank line keeps that line. The Find
// bar is hidden until its script runs, so that without script the page is the report.
// The script keeps the report's text in blocks that are laid out only on screen, and
// shows page 1's heading and the lines found: a name compared without regard to case or
// accents, a number as a bib (else a place) in the columns the report prints, narrowed by
// the age group and sex chips; found rows also as cards of their columns on a phone.
constexpr std::string_view kModernFrame = R"FRAME(<!DOCTYPE html>
<html lang="{{lang}}">
<head>
<meta charset="{{charset}}">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="color-scheme" content="light dark">
<title>{{title}}</title>
<style>
:root { --fg: #1b1b1b; --bg: #ffffff; --muted: #595959; --line: #767676; --chip: #eef1f5; --on: #0b57d0; --on-fg: #ffffff; --card: #f6f7f9; }
@media (prefers-color-scheme: dark) {
  :root { --fg: #e6e6e6; --bg: #121212; --muted: #b3b3b3; --line: #8c8c8c; --chip: #262a30; --on: #8ab4f8; --on-fg: #0d1117; --card: #1c1f24; }
}
html { color-scheme: light dark; -webkit-text-size-adjust: 100%; text-size-adjust: 100%; }
body { margin: 0; padding: 8px; color: var(--fg); background: var(--bg); font: 16px/1.35 system-ui, sans-serif; }
h1 { font-size: 1.3em; line-height: 1.25; margin: 0 0 8px; overflow-wrap: anywhere; }
pre { margin: 0; overflow-x: auto; font-size: 14px; line-height: 19px; }
pre:focus-visible { outline: 2px solid var(--on); outline-offset: 2px; }
.lines { display: block; }
.chunk { display: block; content-visibility: auto; }
.find { display: flex; flex-wrap: wrap; align-items: center; gap: 4px 8px; margin: 0 0 8px; }
.find[hidden], .chips[hidden], .cards[hidden], .lines[hidden] { display: none; }
.find input { font: inherit; flex: 1 1 12em; min-width: 0; max-width: 24em; min-height: 44px; box-sizing: border-box; padding: 4px 8px; color: var(--fg); background: var(--bg); border: 1px solid var(--line); border-radius: 4px; }
.find input::placeholder { color: var(--muted); opacity: 1; }
.find input::-webkit-search-cancel-button { -webkit-appearance: none; display: none; }
.find button, .chips button { font: inherit; min-height: 44px; min-width: 44px; padding: 4px 12px; color: var(--fg); background: var(--chip); border: 1px solid var(--line); border-radius: 22px; cursor: pointer; }
.find button:focus-visible, .chips button:focus-visible, .find input:focus-visible { outline: 2px solid var(--on); outline-offset: 2px; }
.chips { margin: 0 0 8px; }
.chip-group { display: flex; flex-wrap: wrap; gap: 6px; margin: 0 0 6px; }
.chips button[aria-pressed="true"] { color: var(--on-fg); background: var(--on); border-color: var(--on); }
#found { color: var(--muted); }
.cards { list-style: none; margin: 0 0 8px; padding: 0; }
.cards li { margin: 0 0 6px; padding: 8px 10px; background: var(--card); border: 1px solid var(--line); border-radius: 6px; overflow-wrap: anywhere; }
.cards b { font-weight: 600; }
@media (min-width: 700px) { .cards:not(.open) { display: none; } }
@media print {
  body { padding: 0; color: #000; background: #fff; }
  .find, .chips, .cards { display: none !important; }
  pre { overflow: visible; font-size: min(10pt, calc(var(--print-width, 180mm) / (var(--columns, 80) * 0.61))); line-height: 1.2; }
  .chunk { content-visibility: visible; }
  html.wide body { page: wide; }
}
@page { margin: 12mm; }
@page wide { size: A4 landscape; margin: 10mm; }
</style>
</head>
<body>
<main>
<h1>{{title}}</h1>
<div class="find" role="search" hidden>
<label for="find">Find</label>
<input type="search" id="find" placeholder="Name, bib or age group" autocomplete="off" spellcheck="false">
<button type="button" id="clear" hidden>Clear</button>
<span id="found" role="status"></span>
</div>
<div class="chips" id="chips" hidden></div>
<ul class="cards" id="cards" aria-label="Found rows" hidden></ul>
<pre tabindex="0" role="region" aria-label="Results" data-heading="{{heading-lines}}" data-columns="{{columns}}">
{{report}}</pre>
</main>
<script>
(() => {
  "use strict";
  const $ = (id) => document.getElementById(id);
  const bar = document.querySelector(".find");
  const field = $("find"), clear = $("clear"), found = $("found"), chipBar = $("chips"), cards = $("cards");
  const pre = document.querySelector("pre");
  const lines = pre.textContent.split("\n");
  if (lines[lines.length - 1] === "") lines.pop();
  const [first, last] = (pre.dataset.heading || "0-0").split("-").map(Number);
  let tables = [];
  try { tables = JSON.parse(pre.dataset.columns || "[]"); } catch (e) { tables = []; }

  // Only what is on screen is laid out: the lines go into blocks that the browser skips
  // while they are off screen, yet copy, find in page and screen readers reach them all.
  const CHUNK = 500;
  let widest = 0;
  for (const line of lines) if (line.length > widest) widest = line.length;
  document.documentElement.style.setProperty("--columns", String(Math.max(widest, 20)));
  if (widest > 100) {
    document.documentElement.classList.add("wide");
    document.documentElement.style.setProperty("--print-width", "277mm");
  }
  function addBlocks(box, picked) {
    for (let k = 0; k < picked.length;) {
      // A block ends on a line with text, so that no blank line is lost at its end.
      let end = Math.min(k + CHUNK, picked.length);
      while (end < picked.length && picked[end - 1] === "") end++;
      const chunk = document.createElement("span");
      chunk.className = "chunk";
      chunk.style.containIntrinsicSize = "auto " + (end - k) * 19 + "px";
      chunk.textContent = picked.slice(k, end).join("\n");
      box.appendChild(chunk);
      k = end;
    }
  }
  function blocks(picked) {
    const box = document.createElement("span");
    box.className = "lines";
    box.style.minWidth = widest + "ch";
    addBlocks(box, picked);
    return box;
  }
  const all = blocks(lines);
  let shown = null;
  pre.textContent = "";
  pre.appendChild(all);

  // Each row's table, and its values cut where the report's columns are.
  const tableOf = new Int32Array(lines.length).fill(-1);
  tables.forEach(([, from], t) => {
    const to = t + 1 < tables.length ? tables[t + 1][0] : lines.length;
    for (let i = from; i < to && i < lines.length; i++) tableOf[i] = t;
  });
  const isBlank = (c) => c === undefined || c === " " || c === "\t" || c === "\f";
  // Where column k starts on a line; a value that runs over the column's edge moves the
  // cut to the nearest space, and without one there is no cut (-1).
  function cut(line, columns, k) {
    if (k <= 0) return 0;
    if (k >= columns.length) return line.length;
    const c = columns[k][0];
    if (isBlank(line[c - 1]) || isBlank(line[c])) return Math.min(c, line.length);
    const low = columns[k - 1][0], high = k + 1 < columns.length ? columns[k + 1][0] : line.length;
    let l = c, r = c;
    while (l > low && !isBlank(line[l - 1])) l--;
    while (r < high && !isBlank(line[r])) r++;
    if (l > low && (c - l <= r - c || r >= high)) return l;
    return r < high ? r : -1;
  }
  function valueAt(i, k) {
    const t = tableOf[i];
    if (t < 0 || k < 0) return null;
    const line = lines[i], columns = tables[t][2];
    const a = cut(line, columns, k), b = cut(line, columns, k + 1);
    return a < 0 || b < 0 ? null : line.slice(a, Math.max(a, b)).trim();
  }
  function cells(i) {
    if (tableOf[i] < 0) return null;
    const values = tables[tableOf[i]][2].map((c, k) => valueAt(i, k));
    return values.includes(null) || values.filter((v) => v !== "").length < 2 ? null : values;
  }
  const columnWhere = (pattern) => tables.map(([, , columns]) => columns.findIndex(([, name]) => pattern.test(name)));
  const bibColumn = columnWhere(/^(bib|bib ?#|bib ?no\.?|no\.?|num(ber)?|#|race ?#|race ?no\.?)$/i);
  const placeColumn = columnWhere(/^(place|pl|plc|pos|position|overall)$/i);
  const sexColumn = columnWhere(/^(s|sex|g|gender|m\/f)$/i);
  const groupColumn = columnWhere(/^(div|division|age ?group|agegroup|cat|category|class)$/i);
  const numbered = bibColumn.some((k) => k >= 0) || placeColumn.some((k) => k >= 0);
  // One column's value on every line, read once.
  const read = new Map();
  function valuesIn(where) {
    if (!read.has(where)) {
      const values = new Array(lines.length).fill(null);
      if (where.some((k) => k >= 0)) {
        for (let i = 0; i < lines.length; i++) if (tableOf[i] >= 0) values[i] = valueAt(i, where[tableOf[i]]);
      }
      read.set(where, values);
    }
    return read.get(where);
  }

  // The rows by the number a column prints ("7", "007", "7." are 7), read once.
  const numbers = new Map();
  function numbersIn(where) {
    if (!numbers.has(where)) {
      const rows = new Map();
      valuesIn(where).forEach((v, i) => {
        const m = v && /^0*(\d+)[.)]?$/.exec(v);
        if (m) {
          if (rows.has(m[1])) rows.get(m[1]).push(i); else rows.set(m[1], [i]);
        }
      });
      numbers.set(where, rows);
    }
    return numbers.get(where);
  }

  // Age group and sex chips, where the report prints such a column.
  const chosen = { sex: new Set(), group: new Set() };
  function offerChips(kind, where, label, most) {
    if (!where.some((k) => k >= 0)) return;
    const seen = new Set();
    for (const v of valuesIn(where)) {
      if (v && !/^\d+$/.test(v) && v.length <= 12) seen.add(v);
      if (seen.size > most) return;
    }
    if (seen.size < 2) return;
    const group = document.createElement("div");
    group.setAttribute("role", "group");
    group.setAttribute("aria-label", label);
    group.className = "chip-group";
    for (const v of [...seen].sort()) {
      const chip = document.createElement("button");
      chip.type = "button";
      chip.textContent = v;
      chip.setAttribute("aria-pressed", "false");
      chip.addEventListener("click", () => {
        const on = chip.getAttribute("aria-pressed") !== "true";
        chip.setAttribute("aria-pressed", String(on));
        if (on) chosen[kind].add(v); else chosen[kind].delete(v);
        run();
      });
      group.appendChild(chip);
    }
    chipBar.appendChild(group);
    chipBar.hidden = false;
  }

  const LETTERS = { "\u00df": "ss", "\u00e6": "ae", "\u0153": "oe", "\u00f8": "o", "\u0142": "l",
    "\u0111": "d", "\u00f0": "d", "\u00fe": "th", "\u0131": "i", "\u2018": "'", "\u2019": "'", "\u02bc": "'", "\u00b4": "'", "`": "'" };
  const fold = (s) => s.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase()
    .replace(/[\u00df\u00e6\u0153\u00f8\u0142\u0111\u00f0\u00fe\u0131\u2018\u2019\u02bc\u00b4`]/g, (c) => LETTERS[c]);
  // The text folded whole, and where each of its lines starts: a search runs over it in
  // one piece, and each hit is told its line.
  let folded = null, starts = null;
  function foldedText() {
    if (folded === null) {
      folded = fold(lines.join("\n"));
      starts = new Int32Array(lines.length + 1);
      let at = 0;
      for (let i = 0; i < lines.length; i++) {
        starts[i] = at;
        at = folded.indexOf("\n", at) + 1 || folded.length + 1;
      }
      starts[lines.length] = folded.length + 1;
    }
    return folded;
  }
  const count = (n) => n === 1 ? "1 line matches" : (n === 0 ? "No lines" : n + " lines") + " match";
  const CARDS = 20, SOON = 1000, LATER = 10000;

  function matching(query, bibOnly) {
    const wanted = query.trim();
    const keep = [];
    const chips = chosen.sex.size + chosen.group.size > 0;
    const sexes = valuesIn(sexColumn), groups = valuesIn(groupColumn);
    const chipsFit = (i) => (!chosen.sex.size || chosen.sex.has(sexes[i])) &&
      (!chosen.group.size || chosen.group.has(groups[i]));
    if (/^\d+$/.test(wanted) && (numbered || bibOnly)) {
      // A number is a bib, else a place: that value exactly, never any digits.
      const n = String(Number(wanted));
      for (const where of bibOnly ? [bibColumn] : [bibColumn, placeColumn]) {
        for (const i of numbersIn(where).get(n) || []) if (!chips || chipsFit(i)) keep.push(i);
        if (keep.length) break;
      }
      return keep;
    }
    const needle = fold(wanted);
    const take = (i) => {
      if ((i < first - 1 || i >= last) && (!chips || chipsFit(i))) keep.push(i);
    };
    if (!needle) {
      for (let i = 0; i < lines.length; i++) take(i);
      return keep;
    }
    const text = foldedText();
    let line = 0;
    for (let at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, starts[line + 1])) {
      while (starts[line + 1] <= at) line++;
      if (at + needle.length < starts[line + 1]) take(line);
      else line++; // across a line break: no line holds it
    }
    return keep;
  }

  function showCards(rows, open) {
    cards.textContent = "";
    cards.classList.toggle("open", open);
    for (const i of rows.slice(0, CARDS)) {
      const values = cells(i);
      if (!values) continue;
      const li = document.createElement("li");
      tables[tableOf[i]][2].forEach(([, name], k) => {
        if (values[k] === "") return;
        if (li.childNodes.length) li.append(" \u00b7 ");
        if (name) {
          const b = document.createElement("b");
          b.textContent = name;
          li.append(b, " ");
        }
        li.append(values[k]);
      });
      cards.appendChild(li);
    }
    cards.hidden = !cards.childNodes.length;
  }

  let mode = "find";
  function run() {
    const query = field.value;
    clear.hidden = query === "";
    const filtering = query.trim() !== "" || chosen.sex.size + chosen.group.size > 0;
    if (shown) { shown.remove(); shown = null; }
    if (!filtering) {
      all.hidden = false;
      found.textContent = "";
      showCards([], false);
      return;
    }
    const rows = matching(query, mode === "bib");
    const picked = [];
    for (let i = Math.max(first - 1, 0); i < last && i < lines.length; i++) picked.push(lines[i]);
    // The first screens at once, the rest just after, so that a keystroke never waits
    // for a hundred thousand lines.
    const now = rows.slice(0, SOON);
    for (const i of now) picked.push(lines[i]);
    all.hidden = true;
    const box = shown = blocks(picked);
    pre.appendChild(box);
    (function more(from) {
      if (from >= rows.length || shown !== box) return;
      setTimeout(() => {
        if (shown !== box) return;
        addBlocks(box, rows.slice(from, from + LATER).map((i) => lines[i]));
        more(from + LATER);
      }, 0);
    })(SOON);
    found.textContent = count(rows.length);
    showCards(rows, mode === "bib");
  }
  function fromAddress() {
    const m = /^#(find|bib)=(.*)$/s.exec(location.hash);
    let query = "";
    try { query = m ? decodeURIComponent(m[2]) : ""; } catch (e) { query = m[2]; }
    mode = m ? m[1] : "find";
    field.value = query;
    run();
  }
  function input() {
    mode = "find";
    const address = location.pathname + location.search +
      (field.value ? "#find=" + encodeURIComponent(field.value) : "");
    history.replaceState(history.state, "", address);
    run();
  }
  field.addEventListener("input", input);
  clear.addEventListener("click", () => { field.value = ""; input(); field.focus(); });
  window.addEventListener("hashchange", fromAddress);
  offerChips("sex", sexColumn, "Sex", 4);
  offerChips("group", groupColumn, "Age group", 40);
  bar.hidden = false;
  fromAddress();
  // The folding is done before the first letter is typed.
  (window.requestIdleCallback || setTimeout)(() => { foldedText(); numbersIn(bibColumn); numbersIn(placeColumn); });
})();
</script>
</body>
</html>
)FRAME";

// A title loses the blanks at its ends, and vertical tabs too.
bool trimsFromTitle(char c) {
    return isBlank(c) || c == '\v';
}

std::string_view trimmed(std::string_view line) {
    while (!line.empty() && trimsFromTitle(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && trimsFromTitle(line.back())) {
        line.remove_suffix(1);
    }
    return line;
}

} // namespace

namespace {

char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Attributes whose value a browser takes as an address (a "javascript:" one runs), as a
// page of its own, or as script or style: escaping keeps none of these harmless.
bool attributeRunsOrLoads(std::string_view name) {
    static constexpr std::array<std::string_view, 24> kNames = {
        "href",       "src",      "action",   "formaction", "srcset",   "imagesrcset",
        "xlink:href", "data",     "poster",   "background", "cite",     "longdesc",
        "lowsrc",     "dynsrc",   "codebase", "classid",    "archive",  "profile",
        "usemap",     "manifest", "icon",     "ping",       "xml:base", "srcdoc"};
    for (const std::string_view known : kNames) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

// Follows a frame's text as a browser's HTML parser reads it, far enough to tell where
// each place stands: in text, in a quoted attribute value (both safe once escaped), or
// where no escaping helps. It errs towards refusing: after a place in a comment, it takes
// the comment to be as near its end as the place's text could bring it.
class FrameContext {
  public:
    void feed(std::string_view text) {
        for (const char c : text) {
            step(c);
        }
    }

    // Where the place that stands here would be unsafe, or "" when escaping makes it safe.
    std::string unsafe() {
        if (foreignDepth_ > 0) {
            return "inside <" + foreignName_ + ">";
        }
        switch (state_) {
        case State::RawText:
            if (rawEnd_ == "script" || rawEnd_ == "style") {
                return "inside <" + rawEnd_ + ">";
            }
            // Text that could finish the "</" of the end tag before it would end it.
            return rawMatched_ > 0 ? "inside a tag's name" : "";
        case State::TagOpen:
        case State::EndTagOpen:
        case State::TagName:
        case State::MarkupOpen:
        case State::MarkupDash:
            return "inside a tag's name";
        case State::BeforeAttrName:
        case State::AttrName:
        case State::AfterAttrName:
        case State::AfterValue:
            return "inside a tag, outside an attribute value";
        case State::BeforeValue:
        case State::ValueUnquoted:
            return "in an attribute value without quotes";
        case State::ValueDouble:
        case State::ValueSingle:
            if (attr_.starts_with("on")) {
                return "in the event-handler attribute " + attr_;
            }
            if (attr_ == "style") {
                return "in the style attribute";
            }
            if (attributeRunsOrLoads(attr_)) {
                return "in the attribute " + attr_ + ", which a browser follows or runs";
            }
            if (attr_ == "content" && tag_ == "meta") {
                // A refresh or a policy when the tag has http-equiv, which may come later.
                metaContent_ = true;
            }
            return "";
        case State::Comment:
            dashes_ = 2;
            return "";
        case State::Data:
        case State::Bogus:
        case State::Plaintext:
            return "";
        }
        return "";
    }

    // Whether a place here stands in a quoted attribute value, where quotes are escaped.
    bool inAttribute() const {
        return state_ == State::ValueDouble || state_ == State::ValueSingle;
    }

    // A place in a <meta> tag's content, in a tag that turned out to have http-equiv.
    bool refusedMeta() const { return refusedMeta_; }

  private:
    enum class State {
        Data,
        TagOpen,    // after <
        EndTagOpen, // after </
        MarkupOpen, // after <!
        MarkupDash, // after <!-
        TagName,
        BeforeAttrName,
        AttrName,
        AfterAttrName,
        BeforeValue,
        ValueDouble,
        ValueSingle,
        ValueUnquoted,
        AfterValue,
        Comment,
        Bogus,   // <? ... > or <! ... >, a doctype among them
        RawText, // the text of <script>, <style>, <title>, <textarea> and the like
        Plaintext,
    };

    void step(char c) {
        switch (state_) {
        case State::Data:
            if (c == '<') {
                state_ = State::TagOpen;
            }
            break;
        case State::TagOpen:
            if (isLetter(c)) {
                startTag(false, c);
            } else if (c == '/') {
                state_ = State::EndTagOpen;
            } else if (c == '!') {
                state_ = State::MarkupOpen;
            } else if (c == '?') {
                state_ = State::Bogus;
            } else {
                state_ = State::Data;
                step(c);
            }
            break;
        case State::EndTagOpen:
            if (isLetter(c)) {
                startTag(true, c);
            } else {
                state_ = c == '>' ? State::Data : State::Bogus;
            }
            break;
        case State::MarkupOpen:
            state_ = c == '-' ? State::MarkupDash : State::Bogus;
            if (c == '>') {
                state_ = State::Data;
            }
            break;
        case State::MarkupDash:
            if (c == '-') {
                state_ = State::Comment;
                commentLength_ = 0;
                dashes_ = 0;
                bang_ = false;
            } else {
                state_ = c == '>' ? State::Data : State::Bogus;
            }
            break;
        case State::Comment:
            comment(c);
            break;
        case State::Bogus:
            if (c == '>') {
                state_ = State::Data;
            }
            break;
        case State::TagName:
            if (!betweenAttributes(c)) {
                tag_ += lowered(c);
            }
            break;
        case State::BeforeAttrName:
        case State::AfterValue:
            if (!betweenAttributes(c)) {
                attr_.assign(1, lowered(c));
                selfClosing_ = false;
                state_ = State::AttrName;
            }
            break;
        case State::AttrName:
            if (isSpace(c)) {
                state_ = State::AfterAttrName;
            } else if (c == '/') {
                selfClosing_ = true;
                state_ = State::BeforeAttrName;
            } else if (c == '=') {
                state_ = State::BeforeValue;
            } else if (c == '>') {
                endTag();
            } else {
                attr_ += lowered(c);
            }
            break;
        case State::AfterAttrName:
            if (c == '=') {
                state_ = State::BeforeValue;
            } else if (!isSpace(c)) {
                state_ = State::BeforeAttrName;
                step(c);
            }
            break;
        case State::BeforeValue:
            if (c == '"') {
                state_ = State::ValueDouble;
            } else if (c == '\'') {
                state_ = State::ValueSingle;
            } else if (c == '>') {
                endTag();
            } else if (!isSpace(c)) {
                state_ = State::ValueUnquoted;
            }
            break;
        case State::ValueDouble:
        case State::ValueSingle:
            if (c == (state_ == State::ValueDouble ? '"' : '\'')) {
                state_ = State::AfterValue;
            }
            break;
        case State::ValueUnquoted:
            if (isSpace(c)) {
                state_ = State::BeforeAttrName;
            } else if (c == '>') {
                endTag();
            }
            break;
        case State::RawText:
            rawText(c);
            break;
        case State::Plaintext:
            break;
        }
        if (attr_ == "http-equiv") {
            httpEquiv_ = true;
        }
    }

    void startTag(bool closing, char first) {
        closing_ = closing;
        tag_.assign(1, lowered(first));
        attr_.clear();
        selfClosing_ = false;
        httpEquiv_ = false;
        metaContent_ = false;
        state_ = State::TagName;
    }

    // After a tag's name or an attribute's value: a space or '/' leads to the next attribute,
    // '>' ends the tag. False when c starts something else.
    bool betweenAttributes(char c) {
        if (isSpace(c) || c == '/') {
            selfClosing_ = c == '/';
            state_ = State::BeforeAttrName;
            return true;
        }
        if (c == '>') {
            endTag();
            return true;
        }
        return false;
    }

    void endTag() {
        state_ = State::Data;
        httpEquiv_ = httpEquiv_ || attr_ == "http-equiv";
        if (tag_ == "meta" && httpEquiv_ && metaContent_) {
            refusedMeta_ = true;
        }
        const bool foreign = tag_ == "svg" || tag_ == "math";
        if (closing_) {
            if (foreign && foreignDepth_ > 0 && tag_ == foreignName_) {
                --foreignDepth_;
            }
            return;
        }
        if (foreign && !selfClosing_ && (foreignDepth_ == 0 || tag_ == foreignName_)) {
            foreignName_ = tag_;
            ++foreignDepth_;
            return;
        }
        if (foreignDepth_ > 0) {
            return; // inside <svg> or <math>, where every place is refused anyway
        }
        static constexpr std::array<std::string_view, 9> kRawText = {
            "script", "style",   "title",    "textarea", "xmp",
            "iframe", "noembed", "noframes", "noscript"};
        for (const std::string_view raw : kRawText) {
            if (tag_ == raw) {
                rawEnd_ = tag_;
                rawMatched_ = 0;
                state_ = State::RawText;
            }
        }
        if (tag_ == "plaintext") {
            state_ = State::Plaintext;
        }
    }

    // The raw text ends at "</" and its tag's name, followed by a space, "/" or ">".
    void rawText(char c) {
        const std::size_t nameAt = 2;
        if (rawMatched_ == nameAt + rawEnd_.size()) {
            rawMatched_ = 0;
            if (isSpace(c) || c == '/' || c == '>') {
                closing_ = true;
                tag_ = rawEnd_;
                attr_.clear();
                state_ = State::BeforeAttrName;
                step(c);
                return;
            }
        }
        const char want = rawMatched_ == 0   ? '<'
                          : rawMatched_ == 1 ? '/'
                                             : rawEnd_[rawMatched_ - nameAt];
        if (lowered(c) == want) {
            ++rawMatched_;
        } else {
            rawMatched_ = c == '<' ? 1 : 0;
        }
    }

    // A comment ends at "-->" or "--!>", or at once with "<!-->" or "<!--->".
    void comment(char c) {
        ++commentLength_;
        if (c == '>') {
            if (dashes_ >= 2 || commentLength_ == 1 || (commentLength_ == 2 && dashes_ == 1)) {
                state_ = State::Data;
            }
            dashes_ = 0;
            bang_ = false;
        } else if (c == '-') {
            dashes_ = bang_ ? 1 : dashes_ + 1;
            bang_ = false;
        } else if (c == '!' && dashes_ >= 2 && !bang_) {
            bang_ = true;
        } else {
            dashes_ = 0;
            bang_ = false;
        }
    }

    State state_ = State::Data;
    std::string tag_;
    std::string attr_;
    bool closing_ = false;
    bool selfClosing_ = false;
    bool httpEquiv_ = false;
    bool metaContent_ = false;
    bool refusedMeta_ = false;
    std::string rawEnd_;
    std::size_t rawMatched_ = 0;
    std::size_t commentLength_ = 0;
    unsigned dashes_ = 0;
    bool bang_ = false;
    std::string foreignName_;
    unsigned foreignDepth_ = 0;
};

// A frame's bytes as UTF-8, read as a report is read: a byte-order mark says how, else
// UTF-8 when valid, else Windows-1252.
std::string textAsUtf8(std::string_view bytes) {
    std::string text;
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        Utf16Decoder utf16(bytes[0] == '\xFE');
        if (utf16.feed(bytes.data() + 2, bytes.size() - 2, text)) {
            utf16.finish(text);
        }
        return text;
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    } else {
        Utf8Check check;
        for (std::size_t at = 0; at < bytes.size() && check.valid();) {
            at = static_cast<unsigned char>(bytes[at]) < 0x80
                     ? at + 1
                     : check.sequence(bytes.data(), at, bytes.size());
        }
        check.end();
        if (!check.valid()) {
            for (const char c : bytes) {
                appendUtf8(text, cp1252ToUnicode(static_cast<unsigned char>(c)));
            }
            return text;
        }
    }
    // Bytes that are not UTF-8 after a mark become U+FFFD: the page must stay UTF-8.
    for (std::size_t at = 0; at < bytes.size();) {
        const Utf8Char c = decodeUtf8(bytes.substr(at));
        appendUtf8(text, c.ch);
        at += c.length;
    }
    return text;
}

} // namespace

PageTemplate PageTemplate::parse(std::string_view text, const std::string& name) {
    return parse(text, name, false);
}

PageTemplate PageTemplate::parse(std::string_view text, const std::string& name, bool ours) {
    PageTemplate frame;
    FrameContext context;
    std::size_t line = 1;
    std::size_t counted = 0;   // where `line` was counted to
    std::size_t lineEnd = 0;   // the end of the line that `counted` is on
    bool lineEndKnown = false; // found once per line, so that a long line costs no more
    auto countTo = [&](std::size_t upTo) {
        forEachOf<'\n'>(text.data() + counted, upTo - counted, [&](std::size_t) {
            ++line;
            lineEndKnown = false;
        });
        counted = upTo;
    };
    const auto where = [&] { return name + ":" + std::to_string(line) + ": "; };
    bool hasReport = false;
    std::size_t metaPlaceLine = 0;
    std::string metaPlace;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t open = text.find("{{", from);
        const std::string_view literal = text.substr(from, open - from);
        context.feed(literal);
        if (context.refusedMeta()) {
            throw ReportError(name + ":" + std::to_string(metaPlaceLine) + ": " + metaPlace +
                              " cannot stand in the content of a <meta http-equiv> in the page "
                              "frame: no escaping makes a report's text safe there");
        }
        frame.pieces_.push_back({Place::Text, std::string(literal), false});
        if (open == std::string_view::npos) {
            break;
        }
        countTo(open);
        if (!lineEndKnown) {
            lineEnd = std::min(text.find_first_of("\r\n", open), text.size());
            lineEndKnown = true;
        }
        const std::size_t close = text.substr(0, lineEnd).find("}}", open + 2);
        if (close == std::string_view::npos) {
            throw ReportError(where() + "a {{ without }} on its line in the page frame");
        }
        const std::string_view spelled = text.substr(open, close + 2 - open);
        const std::string_view place = trimmed(text.substr(open + 2, close - open - 2));
        Place kind = Place::Text;
        if (place == "title") {
            kind = Place::Title;
        } else if (place == "report") {
            kind = Place::Report;
            hasReport = true;
        } else if (place == "charset") {
            kind = Place::Charset;
        } else if (ours && place == "heading-lines") {
            kind = Place::HeadingLines;
        } else if (ours && place == "columns") {
            kind = Place::Columns;
        } else if (ours && place == "lang") {
            kind = Place::Lang;
        } else {
            throw ReportError(where() + "unknown place " + std::string(spelled) +
                              " in the page frame (known: {{title}}, {{report}}, {{charset}})");
        }
        bool inAttribute = false;
        if (kind == Place::Columns || kind == Place::Lang) {
            inAttribute = context.inAttribute();
        }
        if (kind == Place::Title || kind == Place::Report) {
            const std::string unsafe = context.unsafe();
            if (!unsafe.empty()) {
                throw ReportError(where() + std::string(spelled) + " cannot stand " + unsafe +
                                  " in the page frame: no escaping makes a report's text safe "
                                  "there");
            }
            inAttribute = context.inAttribute();
            if (inAttribute) {
                metaPlaceLine = line;
                metaPlace = spelled;
            }
        }
        frame.pieces_.push_back({kind, {}, inAttribute});
        from = close + 2;
    }
    if (!hasReport) {
        // The last line, not the empty one after a final break.
        const bool endsWithBreak = !text.empty() && text.back() == '\n';
        countTo(text.size() - (endsWithBreak ? 1 : 0));
        throw ReportError(where() + "the page frame ends without a {{report}} place");
    }
    return frame;
}

PageTemplate PageTemplate::fromFile(const std::string& path) {
    const std::string bytes = readFileUpTo(path, kFrameLimit);
    if (bytes.size() > kFrameLimit) {
        throw ReportError(path + ": the page frame is larger than " +
                              std::to_string(kFrameLimit / (1024 * 1024)) +
                              " MiB, the most a frame may be",
                          path);
    }
    return parse(textAsUtf8(bytes), path);
}

const PageTemplate& PageTemplate::modern() {
    static const PageTemplate frame = [] {
        std::string text;
        for (const char c : kModernFrame) {
            text += c == '\n' ? std::string(kBreak) : std::string(1, c);
        }
        return parse(text, "modern", true);
    }();
    return frame;
}

void PageTemplate::write(const LineList& report, std::string_view title,
                         std::optional<LineSpan> firstHeading, const PageOutput& out,
                         std::string_view lang) const {
    for (const Piece& piece : pieces_) {
        switch (piece.place) {
        case Place::Text:
            out(piece.text);
            break;
        case Place::Title:
            escapeTo(title, Escaping::Utf8Quotes, Encoding::Utf8, out);
            break;
        case Place::Report:
            escapeTo(report.text(), piece.inAttribute ? Escaping::Utf8Quotes : Escaping::Utf8,
                     report.encoding(), out);
            break;
        case Place::Charset:
            out("utf-8");
            break;
        case Place::HeadingLines:
            if (firstHeading && firstHeading->count > 0) {
                out(std::to_string(firstHeading->first + 1) + "-" +
                    std::to_string(firstHeading->first + firstHeading->count));
            }
            break;
        case Place::Columns:
            escapeTo(columnsJson(readColumns(report)), Escaping::Utf8Quotes, Encoding::Utf8, out);
            break;
        case Place::Lang:
            escapeTo(lang, Escaping::Utf8Quotes, Encoding::Utf8, out);
            break;
        }
    }
}

PageTemplate PageTemplate::withBeforeBodyEnd(std::string_view html) const {
    PageTemplate frame = *this;
    for (auto piece = frame.pieces_.rbegin(); piece != frame.pieces_.rend(); ++piece) {
        if (piece->place != Place::Text) {
            continue;
        }
        std::string lower = piece->text;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        });
        if (const std::size_t at = lower.rfind("</body"); at != std::string::npos) {
            piece->text.insert(at, html);
            return frame;
        }
    }
    frame.pieces_.push_back({Place::Text, std::string(html), false});
    return frame;
}

namespace {

// Where the heading's lines first stand in the report, each line whole.
std::optional<LineSpan> firstCopy(const LineList& report, const LineList& heading) {
    const std::size_t n = heading.count();
    if (n == 0 || n > report.count()) {
        return std::nullopt;
    }
    for (std::size_t at = 0; at + n <= report.count(); ++at) {
        std::size_t k = 0;
        while (k < n && report.line(at + k) == heading.line(k)) {
            ++k;
        }
        if (k == n) {
            return LineSpan{at, n};
        }
    }
    return std::nullopt;
}

} // namespace

std::string WritePage(const LineList& report, const PageSettings& settings, BlockWriter& out) {
    const PageOutput put = [&out](std::string_view bytes) { out.put(bytes); };
    std::string title = settings.title
                            ? *settings.title
                            : PageTitle(settings.heading ? *settings.heading : LineList(), report);
    if (!settings.frame) {
        WritePage(report, put);
        return title;
    }
    std::optional<LineSpan> first = settings.firstHeading;
    if (!first && settings.heading) {
        first = firstCopy(report, *settings.heading);
    }
    settings.frame->write(report, title, first, put, settings.lang);
    return title;
}

std::string IndexPage(const std::vector<IndexEntry>& pages, std::string_view lang) {
    std::string page = "<!DOCTYPE html>\r\n<html lang=\"";
    const PageOutput put = [&page](std::string_view bytes) { page += bytes; };
    escapeTo(lang, Escaping::Utf8Quotes, Encoding::Utf8, put);
    page += "\">\r\n"
            "<head>\r\n"
            "<meta charset=\"utf-8\">\r\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n"
            "<meta name=\"color-scheme\" content=\"light dark\">\r\n"
            "<title>Results</title>\r\n"
            "<style>\r\n"
            ":root { --fg: #1b1b1b; --bg: #ffffff; --link: #0b57d0; --visited: #6a1b9a; }\r\n"
            "@media (prefers-color-scheme: dark) {\r\n"
            "  :root { --fg: #e6e6e6; --bg: #121212; --link: #8ab4f8; --visited: #d7aefb; }\r\n"
            "}\r\n"
            "html { color-scheme: light dark; -webkit-text-size-adjust: 100%; "
            "text-size-adjust: 100%; }\r\n"
            "body { margin: 0; padding: 8px; color: var(--fg); background: var(--bg); "
            "font: 16px/1.35 system-ui, sans-serif; }\r\n"
            "a { color: var(--link); }\r\n"
            "a:visited { color: var(--visited); }\r\n"
            "h1 { font-size: 1.4em; margin: 0 0 8px; }\r\n"
            "ul { margin: 0; padding-left: 1.4em; }\r\n"
            "li { margin: 0 0 8px; }\r\n"
            "li a { display: inline-block; min-height: 44px; line-height: 44px; }\r\n"
            "</style>\r\n"
            "</head>\r\n"
            "<body>\r\n"
            "<main>\r\n"
            "<h1>Results</h1>\r\n";
    if (!pages.empty()) {
        page += "<ul>\r\n";
    }
    for (const IndexEntry& entry : pages) {
        // The name as an address: every byte but the unreserved ones percent-encoded.
        std::string address;
        for (const char c : entry.file) {
            const auto b = static_cast<unsigned char>(c);
            if (isLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                c == '~') {
                address += c;
            } else {
                static constexpr std::string_view kHex = "0123456789ABCDEF";
                address += '%';
                address += kHex[b >> 4];
                address += kHex[b & 0xF];
            }
        }
        page += "<li><a href=\"" + address + "\">";
        escapeTo(entry.title.empty() ? std::string_view(entry.file) : entry.title,
                 Escaping::Utf8Quotes, Encoding::Utf8, put);
        page += "</a></li>\r\n";
    }
    if (!pages.empty()) {
        page += "</ul>\r\n";
    }
    page += "</main>\r\n</body>\r\n</html>\r\n";
    return page;
}

bool isLanguageTag(std::string_view tag) {
    const auto alnum = [](char c) { return isLetter(c) || (c >= '0' && c <= '9'); };
    std::size_t part = 0;
    std::size_t at = 0;
    while (at <= tag.size()) {
        const std::size_t end = std::min(tag.find('-', at), tag.size());
        const std::string_view sub = tag.substr(at, end - at);
        const bool fits = part == 0 ? sub.size() >= 2 && sub.size() <= 3 &&
                                          std::all_of(sub.begin(), sub.end(), isLetter)
                                    : !sub.empty() && sub.size() <= 8 &&
                                          std::all_of(sub.begin(), sub.end(), alnum);
        if (!fits) {
            return false;
        }
        ++part;
        at = end + 1;
    }
    return tag.size() <= 35;
}

std::string PageTitle(const LineList& heading, const LineList& report) {
    for (const LineList* list : {&heading, &report}) {
        for (std::size_t i = 0; i < list->count(); ++i) {
            const std::string_view line = trimmed(list->line(i));
            if (!line.empty()) {
                std::string title;
                for (std::size_t k = 0; k < line.size();) {
                    const auto b = static_cast<unsigned char>(line[k]);
                    if (report.encoding() == Encoding::Windows1252) {
                        appendUtf8(title, cp1252ToUnicode(b));
                        ++k;
                    } else {
                        const Utf8Char c = decodeUtf8(line.substr(k));
                        appendUtf8(title, c.ch);
                        k += c.length;
                    }
                }
                return title;
            }
        }
    }
    return {};
}

std::string DefaultPageName(std::string_view path, PathStyle style) {
    const std::size_t nameStart = fileNameStart(path, style);
    const std::size_t dot = path.rfind('.');
    std::string name(path);
    if (dot != std::string_view::npos && dot > nameStart) {
        name.resize(dot + 1);
    } else if (!path.empty() && nameStart < path.size()) {
        name += '.';
    }
    return name + "html";
}

} // namespace report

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

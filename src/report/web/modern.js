(() => {
  "use strict";
  const $ = (id) => document.getElementById(id);
  const bar = document.querySelector(".find");
  const field = $("find"), clear = $("clear"), found = $("found"), chipBar = $("chips"), cards = $("cards");
  const pre = document.querySelector("pre");
  // The report is kept as the one string the page holds, with where each line starts:
  // a line is a slice of it, so that a hundred thousand lines cost no string apiece.
  const text = pre.textContent;
  const startList = [];
  for (let at = 0; at < text.length; at = text.indexOf("\n", at) + 1 || text.length + 1) startList.push(at);
  startList.push(text.endsWith("\n") ? text.length : text.length + 1);
  const starts = Int32Array.from(startList);
  const total = starts.length - 1;
  const line = (i) => text.slice(starts[i], starts[i + 1] - 1);
  const [first, last] = (pre.dataset.heading || "0-0").split("-").map(Number);
  let tables = [];
  try { tables = JSON.parse(pre.dataset.columns || "[]"); } catch (e) { tables = []; }

  // Only what is on screen is laid out: the lines go into small blocks, gathered into
  // larger ones, that the browser skips while they are off screen; copy, find in page and
  // screen readers still reach every line.
  const LINES = 64, BLOCKS = 32, HEIGHT = 19;
  let widest = 0;
  for (let i = 0; i < total; i++) widest = Math.max(widest, starts[i + 1] - 1 - starts[i]);
  document.documentElement.style.setProperty("--columns", String(Math.max(widest, 20)));
  if (widest > 100) {
    document.documentElement.classList.add("wide");
    document.documentElement.style.setProperty("--print-width", "277mm");
  }
  const span = (parent, lines) => {
    const s = parent.appendChild(document.createElement("span"));
    s.className = "chunk";
    s.style.containIntrinsicSize = "auto " + lines * HEIGHT + "px";
    return s;
  };
  // A box of lines, filled a block at a time.
  function linesBox() {
    const box = pre.appendChild(document.createElement("span"));
    box.className = "lines";
    box.style.minWidth = widest + "ch";
    let group = null, blocks = 0, lines = 0;
    box.add = (content, count) => {
      if (!group || blocks === BLOCKS) {
        group = span(box, 0);
        blocks = lines = 0;
      }
      span(group, count).textContent = content;
      blocks++;
      lines += count;
      group.style.containIntrinsicSize = "auto " + lines * HEIGHT + "px";
    };
    return box;
  }
  const isEmpty = (i) => starts[i + 1] - 1 === starts[i];
  pre.textContent = "";
  // The whole report, made once: clearing the field shows it again as it was left.
  const all = linesBox();
  for (let k = 0; k < total;) {
    // A block ends on a line with text, so that no blank line is lost at its end.
    let end = Math.min(k + LINES, total);
    while (end < total && isEmpty(end - 1)) end++;
    all.add(text.slice(starts[k], starts[end] - 1), end - k);
    k = end;
  }
  // The found rows, in a box of their own for each search. An older search's box is set
  // aside at once and taken out of the page while the reader is idle: taking out a
  // hundred thousand rows costs more than a keystroke may.
  let box = null;

  // Each row's table, and its values cut where the report's columns are.
  const tableOf = new Int32Array(total).fill(-1);
  tables.forEach(([, from], t) => {
    const to = t + 1 < tables.length ? tables[t + 1][0] : total;
    tableOf.fill(t, Math.min(from, total), Math.min(Math.max(from, to), total));
  });
  const isBlank = (c) => c === undefined || c === " " || c === "\t" || c === "\f";
  // Where column k starts on a line; a value that runs over the column's edge moves the
  // cut to the nearest space, and without one there is no cut (-1).
  function cut(row, columns, k) {
    if (k <= 0) return 0;
    if (k >= columns.length) return row.length;
    const c = columns[k][0];
    if (isBlank(row[c - 1]) || isBlank(row[c])) return Math.min(c, row.length);
    const low = columns[k - 1][0], high = k + 1 < columns.length ? columns[k + 1][0] : row.length;
    let l = c, r = c;
    while (l > low && !isBlank(row[l - 1])) l--;
    while (r < high && !isBlank(row[r])) r++;
    if (l > low && (c - l <= r - c || r >= high)) return l;
    return r < high ? r : -1;
  }
  function valueAt(i, k) {
    const t = tableOf[i];
    if (t < 0 || k < 0) return null;
    const row = line(i), columns = tables[t][2];
    const a = cut(row, columns, k), b = cut(row, columns, k + 1);
    return a < 0 || b < 0 ? null : row.slice(a, Math.max(a, b)).trim();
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
  const has = (where) => where.some((k) => k >= 0);
  const numbered = has(bibColumn) || has(placeColumn);

  // What a search needs of each line, prepared a piece at a time: the line folded for a
  // find by name, the number its bib and place columns print ("7", "007", "7." are 7;
  // -1 for none), and its sex and age group as the index of that value.
  const PIECE = 512, pieces = Math.ceil(total / PIECE);
  const folded = new Array(pieces).fill(null);
  const foldedStart = new Int32Array(total);
  const bibNumber = new Int32Array(total).fill(-1), placeNumber = new Int32Array(total).fill(-1);
  const kinds = { sex: { where: sexColumn, of: new Int32Array(total).fill(-1), values: [], index: new Map() },
    group: { where: groupColumn, of: new Int32Array(total).fill(-1), values: [], index: new Map() } };
  const LETTERS = { "\u00df": "ss", "\u00e6": "ae", "\u0153": "oe", "\u00f8": "o", "\u0142": "l",
    "\u0111": "d", "\u00f0": "d", "\u00fe": "th", "\u0131": "i", "\u2018": "'", "\u2019": "'", "\u02bc": "'", "\u00b4": "'", "`": "'" };
  const ASCII = /^[\x00-\x7f]*$/;
  const fold = (s) => ASCII.test(s) ? s.toLowerCase().replace(/`/g, "'") :
    s.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase()
      .replace(/[\u00df\u00e6\u0153\u00f8\u0142\u0111\u00f0\u00fe\u0131\u2018\u2019\u02bc\u00b4`]/g, (c) => LETTERS[c]);
  const numberOf = (v) => {
    const m = v && /^0*(\d{1,9})[.)]?$/.exec(v);
    return m ? Number(m[1]) : -1;
  };
  let prepared = 0;
  function prepare(p) {
    if (folded[p] !== null) return;
    const from = p * PIECE, to = Math.min(from + PIECE, total);
    // Folding keeps the line breaks, so that each line's start is found again in the result.
    const f = fold(text.slice(starts[from], starts[to] - 1));
    for (let i = from, at = 0; i < to; i++) {
      foldedStart[i] = at;
      at = f.indexOf("\n", at) + 1;
    }
    folded[p] = f;
    for (let i = from; i < to; i++) {
      const t = tableOf[i];
      if (t < 0) continue;
      bibNumber[i] = numberOf(valueAt(i, bibColumn[t]));
      placeNumber[i] = numberOf(valueAt(i, placeColumn[t]));
      for (const kind of Object.values(kinds)) {
        const v = valueAt(i, kind.where[t]);
        if (!v) continue;
        if (!kind.index.has(v)) {
          kind.index.set(v, kind.values.length);
          kind.values.push(v);
        }
        kind.of[i] = kind.index.get(v);
      }
    }
    if (++prepared === pieces) offerChips();
  }

  // Age group and sex chips, where the report prints such a column.
  const chosen = { sex: new Set(), group: new Set() };
  function offerChip(name, label, most) {
    const kind = kinds[name];
    if (!has(kind.where)) return;
    const values = kind.values.filter((v) => !/^\d+$/.test(v) && v.length <= 12);
    if (values.length < 2 || values.length > most) return;
    const group = document.createElement("div");
    group.setAttribute("role", "group");
    group.setAttribute("aria-label", label);
    group.className = "chip-group";
    for (const v of values.sort()) {
      const chip = document.createElement("button");
      chip.type = "button";
      chip.textContent = v;
      chip.setAttribute("aria-pressed", "false");
      chip.addEventListener("click", () => {
        const on = chip.getAttribute("aria-pressed") !== "true";
        chip.setAttribute("aria-pressed", String(on));
        if (on) chosen[name].add(kind.index.get(v)); else chosen[name].delete(kind.index.get(v));
        run();
      });
      group.appendChild(chip);
    }
    chipBar.appendChild(group);
    chipBar.hidden = false;
  }
  function offerChips() {
    offerChip("sex", "Sex", 4);
    offerChip("group", "Age group", 40);
  }

  const count = (n) => n === 1 ? "1 line matches" : (n === 0 ? "No lines" : n + " lines") + " match";
  const CARDS = 20;
  const chipsFit = (i) => (!chosen.sex.size || chosen.sex.has(kinds.sex.of[i])) &&
    (!chosen.group.size || chosen.group.has(kinds.group.of[i]));

  // A search, as the passes it makes over the report a piece at a time: each pass puts
  // the lines of one piece it keeps onto rows.
  function passes(query, bibOnly) {
    const wanted = query.trim();
    const chips = chosen.sex.size + chosen.group.size > 0;
    const fits = (i) => (i < first - 1 || i >= last) && (!chips || chipsFit(i));
    if (/^\d+$/.test(wanted) && (numbered || bibOnly)) {
      // A number is a bib, else a place: that value exactly, never any digits.
      const digits = wanted.replace(/^0+(?=\d)/, "");
      const n = digits.length > 9 ? -2 : Number(digits);
      return (bibOnly ? [bibNumber] : [bibNumber, placeNumber]).map((numbers) => (from, to, rows) => {
        for (let i = from; i < to; i++) if (numbers[i] === n && (!chips || chipsFit(i))) rows.push(i);
      });
    }
    const needle = fold(wanted);
    if (!needle) {
      return [(from, to, rows) => {
        for (let i = from; i < to; i++) if (fits(i)) rows.push(i);
      }];
    }
    return [(from, to, rows, p) => {
      const f = folded[p];
      let i = from;
      for (let at = f.indexOf(needle); at >= 0; at = f.indexOf(needle, at)) {
        while (i + 1 < to && foldedStart[i + 1] <= at) i++;
        const end = i + 1 < to ? foldedStart[i + 1] - 1 : f.length;
        if (at + needle.length > end) { at++; continue; } // across a line break: no line holds it
        if (fits(i)) rows.push(i);
        if (++i >= to) break;
        at = foldedStart[i];
      }
    }];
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

  // A search goes in steps of a few milliseconds. Within the keystroke it shows a screen
  // of rows; then it searches the rest of the report and gives the count; then, while the
  // reader is idle, it puts the other rows found in the page, so that copy, find in page
  // and screen readers reach them too. A newer search ends an older one.
  const SLICE = 4;
  const idle = window.requestIdleCallback || ((f) => setTimeout(() => f({ timeRemaining: () => SLICE }), 0));
  const channel = new MessageChannel();
  let next = null;
  channel.port1.onmessage = () => { const step = next; next = null; if (step) step(); };
  const soon = (step) => { next = step; channel.port2.postMessage(0); };
  let search = 0, mode = "find";
  function run() {
    const query = field.value;
    clear.hidden = query === "";
    const filtering = query.trim() !== "" || chosen.sex.size + chosen.group.size > 0;
    const me = ++search;
    next = null;
    if (box) {
      const old = box;
      old.hidden = true;
      idle(() => old.remove());
      box = null;
    }
    pre.removeAttribute("aria-busy");
    if (!filtering) {
      all.hidden = false;
      found.textContent = "";
      showCards([], false);
      return;
    }
    all.hidden = true;
    box = linesBox();
    const heading = Math.min(Math.max(last, 0), total), from = Math.min(Math.max(first - 1, 0), heading);
    if (heading > from) box.add(text.slice(starts[from], starts[heading] - 1), heading - from);
    const open = mode === "bib", steps = passes(query, open), rows = [];
    let pass = pieces ? 0 : steps.length, p = 0, shown = 0, carded = -1;
    const searched = () => pass >= steps.length;
    // A piece at a time, at least one, until the time is up or enough rows are found.
    function look(until, enough) {
      while (!searched() && rows.length < enough) {
        prepare(p);
        steps[pass](p * PIECE, Math.min((p + 1) * PIECE, total), rows, p);
        if (++p === pieces) {
          // A number's next pass (the place) only when its bib was found nowhere.
          p = 0;
          pass = rows.length ? steps.length : pass + 1;
        }
        if (performance.now() >= until) break;
      }
    }
    // Rows found go in the page a block at a time (a row found always holds text, so no
    // block ends on a blank line).
    function showBlock() {
      const end = Math.min(shown + LINES, rows.length);
      if (end === shown) return false;
      const picked = [];
      for (let k = shown; k < end; k++) picked.push(line(rows[k]));
      box.add(picked.join("\n"), end - shown);
      shown = end;
      return true;
    }
    function fill(until) {
      while (showBlock() && performance.now() < until);
    }
    function showCount() {
      if (carded !== Math.min(rows.length, CARDS)) {
        carded = Math.min(rows.length, CARDS);
        showCards(rows, open);
      }
      if (!searched()) return;
      found.textContent = count(rows.length);
      // Busy while rows are still to come, so that a screen reader waits for them all.
      if (shown === rows.length) pre.removeAttribute("aria-busy");
      else idle(filling);
    }
    function filling(deadline) {
      if (me !== search) return;
      fill(performance.now() + Math.min(SLICE, deadline.timeRemaining()));
      if (shown < rows.length) idle(filling);
      else pre.removeAttribute("aria-busy");
    }
    function searching() {
      if (me !== search) return;
      look(performance.now() + SLICE, Infinity);
      if (searched()) showCount();
      else soon(searching);
    }
    // The keystroke: the first screen; the whole of a report of usual size.
    const until = performance.now() + 2 * SLICE;
    look(until, LINES);
    showBlock();
    if (searched()) fill(until);
    if (!searched() || shown < rows.length) pre.setAttribute("aria-busy", "true");
    showCount();
    if (!searched()) soon(searching);
  }

  // The rest of the preparing is done while the reader is reading, a little at a time.
  let waiting = 0;
  function prepareIdle(deadline) {
    const until = performance.now() + Math.min(SLICE, deadline.timeRemaining());
    do prepare(waiting++); while (waiting < pieces && performance.now() < until);
    if (waiting < pieces) idle(prepareIdle);
  }

  function fromAddress() {
    const m = /^#(find|bib)=(.*)$/s.exec(location.hash);
    let query = "";
    try { query = m ? decodeURIComponent(m[2]) : ""; } catch (e) { query = m[2]; }
    mode = m ? m[1] : "find";
    field.value = query;
    run();
  }
  // The address keeps what was typed (#find=), once the typing pauses: a browser takes
  // its time over each change of address, too long to spend on every key.
  let keeping = 0;
  function keepAddress() {
    clearTimeout(keeping);
    keeping = 0;
    const address = location.pathname + location.search +
      (field.value ? "#find=" + encodeURIComponent(field.value) : "");
    if (address !== location.pathname + location.search + location.hash) {
      history.replaceState(history.state, "", address);
    }
  }
  function input() {
    mode = "find";
    clearTimeout(keeping);
    keeping = setTimeout(keepAddress, 300);
    run();
  }
  field.addEventListener("input", input);
  clear.addEventListener("click", () => { field.value = ""; input(); field.focus(); });
  window.addEventListener("hashchange", () => { clearTimeout(keeping); keeping = 0; fromAddress(); });
  window.addEventListener("pagehide", () => { if (keeping) keepAddress(); });
  // A report of usual size is prepared at once, so that its chips show with it; a longer
  // one is prepared as far as a short wait allows, and the rest while the reader reads.
  const loading = performance.now() + 20;
  while (waiting < pieces && performance.now() < loading) prepare(waiting++);
  if (pieces === 0) offerChips();
  bar.hidden = false;
  fromAddress();
  if (waiting < pieces) idle(prepareIdle);
})();

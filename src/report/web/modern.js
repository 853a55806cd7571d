(() => {
  "use strict";
  const bar = document.querySelector(".find");
  const field = document.getElementById("find");
  const found = document.getElementById("found");
  const pre = document.querySelector("pre");
  const text = pre.textContent;
  const lines = text.split("\n");
  if (lines[lines.length - 1] === "") lines.pop();
  const [first, last] = (pre.dataset.heading || "0-0").split("-").map(Number);
  const inHeading = (i) => i >= first - 1 && i < last;
  const LETTERS = { "\u00df": "ss", "\u00e6": "ae", "\u0153": "oe", "\u00f8": "o", "\u0142": "l",
    "\u0111": "d", "\u00f0": "d", "\u00fe": "th", "\u0131": "i" };
  const fold = (s) => s.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase()
    .replace(/[\u00df\u00e6\u0153\u00f8\u0142\u0111\u00f0\u00fe\u0131]/g, (c) => LETTERS[c]);
  let folded = null;
  const count = (n) => n === 1 ? "1 line matches" : (n === 0 ? "No line" : n + " lines") + " match";
  function show(query) {
    const wanted = fold(query);
    if (wanted.trim() === "") {
      if (pre.textContent !== text) pre.textContent = text;
      found.textContent = "";
      return;
    }
    folded = folded || lines.map(fold);
    const shown = [];
    let matches = 0;
    for (let i = 0; i < lines.length; i++) {
      if (inHeading(i)) {
        shown.push(lines[i]);
      } else if (folded[i].includes(wanted)) {
        shown.push(lines[i]);
        matches++;
      }
    }
    pre.textContent = shown.length ? shown.join("\n") + "\n" : "";
    found.textContent = count(matches);
  }
  function fromAddress() {
    const m = /^#find=(.*)$/s.exec(location.hash);
    let query = "";
    try { query = m ? decodeURIComponent(m[1]) : ""; } catch (e) { query = m[1]; }
    field.value = query;
    show(query);
  }
  field.addEventListener("input", () => {
    const address = location.pathname + location.search +
      (field.value ? "#find=" + encodeURIComponent(field.value) : "");
    history.replaceState(history.state, "", address);
    show(field.value);
  });
  window.addEventListener("hashchange", fromAddress);
  bar.hidden = false;
  fromAddress();
})();

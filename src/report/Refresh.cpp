#include "report/Refresh.h"

namespace report {

std::string RefreshScript(unsigned seconds) {
    // The place is kept in the tab's session storage, under the page's own path, and put
    // back once every other script of the page has laid it out.
    return "<script>\r\n"
           "(function () {\r\n"
           "  var key = \"rpt2html-place:\" + location.pathname, every = " +
           std::to_string(seconds) +
           "000, typed = 0;\r\n"
           "  history.scrollRestoration = \"manual\";\r\n"
           "  addEventListener(\"load\", function () {\r\n"
           "    var place = null, pre = document.querySelector(\"pre\");\r\n"
           "    try { place = JSON.parse(sessionStorage.getItem(key)); "
           "sessionStorage.removeItem(key); } catch (e) {}\r\n"
           "    if (!place) return;\r\n"
           "    if (pre) pre.scrollLeft = place.left;\r\n"
           "    scrollTo(place.x, place.y);\r\n"
           "    var find = document.querySelector(\"input[type=search]\");\r\n"
           "    if (place.find && find) find.focus();\r\n"
           "  });\r\n"
           "  addEventListener(\"input\", function () { typed = Date.now(); }, true);\r\n"
           "  function later() { setTimeout(reload, every); }\r\n"
           "  function go() {\r\n"
           "    var pre = document.querySelector(\"pre\"), active = document.activeElement;\r\n"
           "    try { sessionStorage.setItem(key, JSON.stringify({x: scrollX, y: scrollY,\r\n"
           "      left: pre ? pre.scrollLeft : 0, find: !!active && active.type === \"search\"}"
           ")); } catch (e) {}\r\n"
           "    location.reload();\r\n"
           "  }\r\n"
           "  function reload() {\r\n"
           "    if (Date.now() - typed < 2000) return setTimeout(reload, 2000);\r\n"
           "    if (location.protocol === \"file:\") return go();\r\n"
           "    fetch(location.href, {method: \"HEAD\", cache: \"no-store\"})\r\n"
           "      .then(function (r) { if (r.ok) go(); else later(); }, later);\r\n"
           "  }\r\n"
           "  later();\r\n"
           "})();\r\n"
           "</script>\r\n";
}

} // namespace report

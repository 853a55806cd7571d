/*
 * Builds what a live page carries: the line saying when it was written, and the script that
 * reloads it. The two depend on each other through the id "updated", the data-above attribute and
 * the datetime value, whose first ten characters the script takes as the date and whose end it
 * takes as the zone. A change to the format on one side needs the same change on the other.
 */
#include "report/Refresh.h"

#include <cstdio>
#include <cstdlib>

namespace report {

namespace {

// Gives the last two digits, so 7 becomes 07 and 123 becomes 23. A negative number would give
// characters that are not digits.
std::string twoDigits(int n) {
    return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

std::string date(const sys::LocalTime& moment) {
    char text[16];
    // The remainder keeps the year to four digits, so the text fits the buffer.
    std::snprintf(text, sizeof text, "%04d-", moment.year % 10000);
    return text + twoDigits(moment.month) + "-" + twoDigits(moment.day);
}

std::string hourAndMinute(const sys::LocalTime& moment) {
    return twoDigits(moment.hour) + ":" + twoDigits(moment.minute);
}

} // namespace

std::string isoTime(const sys::LocalTime& moment) {
    // The sign is written apart, so hours and minutes are split from the positive value: -210
    // gives -03:30.
    const int offset = std::abs(moment.utcOffsetMinutes);
    return date(moment) + "T" + hourAndMinute(moment) + ":" + twoDigits(moment.second) +
           (moment.utcOffsetMinutes < 0 ? "-" : "+") + twoDigits(offset / 60) + ":" +
           twoDigits(offset % 60);
}

std::string dateAndTime(const sys::LocalTime& moment) {
    return date(moment) + " " + hourAndMinute(moment);
}

// The attributes go into the tag as they stand and must begin with a blank. Only hour and minute
// are shown; the script puts the date before them when today, in the zone of the stamp, is another
// day.
std::string UpdatedLine(const sys::LocalTime& written, std::string_view attributes) {
    return "<p id=\"updated\" class=\"updated\"" + std::string(attributes) +
           ">Updated <time datetime=\"" + isoTime(written) + "\">" + hourAndMinute(written) +
           "</time></p>\r\n";
}

// The seconds are followed by three zeros to make milliseconds, so 30 becomes 30000. A reload that
// falls within two seconds of typing is put off by two more. A page opened from a file reloads
// directly; otherwise a HEAD request goes first, and if it fails the page stays and waits another
// full interval, so a reader keeps the last page while the server is away.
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
           "  var stamp = document.getElementById(\"updated\");\r\n"
           "  if (stamp) {\r\n"
           // A frame that does not place the line gets it at its end: it goes above the
           // report's block, or else to the top of the page.
           "    var block = document.querySelector(\"pre\");\r\n"
           "    if (stamp.hasAttribute(\"data-above\") && document.body)\r\n"
           "      (block ? block.parentNode : document.body).insertBefore(stamp,\r\n"
           "        block || document.body.firstChild);\r\n"
           "    var time = stamp.querySelector(\"time\"), at = time.getAttribute(\"datetime\"),\r\n"
           "      zone = /([+-])(\\d\\d):(\\d\\d)$/.exec(at),\r\n"
           "      east = zone ? (zone[1] === \"-\" ? -1 : 1) * (zone[2] * 60 + +zone[3]) : 0;\r\n"
           "    if (new Date(Date.now() + east * 60000).toISOString().slice(0, 10) !== at.slice(0, "
           "10))\r\n"
           "      time.textContent = at.slice(0, 10) + \" \" + time.textContent;\r\n"
           "  }\r\n"
           "  later();\r\n"
           "})();\r\n"
           "</script>\r\n";
}

} // namespace report

/*
 * Runs HTML text through a tokenizer and a reduced tree builder, to tell whether an escaped value
 * may stand at the point reached and where the body ends. As parsers differ, several Reading
 * objects are kept side by side, at first one with scripting and one without, and they are given
 * the same characters. feed() advances them and takes up the forks they raise; place() notes that
 * a value stands here, which can multiply them; keep() merges equal ones and limits their number.
 * unsafe() gives a reason as soon as one reading objects, while bodyEnd() needs them to agree.
 * Text and places have to come in document order, and place() makes no check of its own.
 */
#include "report/FrameReader.h"

#include <algorithm>
#include <array>

namespace report {

namespace {

// Maps the 26 ASCII capitals and nothing else, whatever the locale; other bytes, such as those of
// a UTF-8 sequence, pass unchanged. std::tolower would depend on the locale and is undefined for
// negative char values.
char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// HTML's own white space. The vertical tab is not part of it, so std::isspace would split a tag
// where a browser does not.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// N has to equal the number of names written in the list. A larger N still compiles, but fills the
// rest with empty views, which then match an empty name: in namesUtf8() an empty charset would
// pass as UTF-8.
template <std::size_t N>
bool oneOf(std::string_view name, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Attributes whose value a browser takes as an address (a "javascript:" one runs), as a
// page of its own, or as script or style: escaping keeps none of these harmless.
bool attributeRunsOrLoads(std::string_view name) {
    // Names are compared whole and exactly. The tokenizer stores attribute names in lower case, so
    // an entry with a capital would never match.
    static constexpr std::array<std::string_view, 24> kNames = {
        "href",       "src",      "action",   "formaction", "srcset",   "imagesrcset",
        "xlink:href", "data",     "poster",   "background", "cite",     "longdesc",
        "lowsrc",     "dynsrc",   "codebase", "classid",    "archive",  "profile",
        "usemap",     "manifest", "icon",     "ping",       "xml:base", "srcdoc"};
    return oneOf(name, kNames);
}

// The names a browser takes for UTF-8 in a charset declaration.
bool namesUtf8(std::string value) {
    const auto first = value.find_first_not_of(" \t\n\f\r");
    const auto last = value.find_last_not_of(" \t\n\f\r");
    // A value of white space alone has no first character, and substr() with npos as its start
    // would throw. Otherwise both positions are inclusive, hence the + 1: in " UTF-8\n" first is 1
    // and last is 5, so five characters are kept.
    value = first == std::string::npos ? "" : value.substr(first, last - first + 1);
    std::transform(value.begin(), value.end(), value.begin(), lowered);
    static constexpr std::array<std::string_view, 6> kLabels = {
        "utf-8", "utf8", "unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "x-unicode20utf8"};
    return oneOf(std::string_view(value), kLabels);
}

// The charset a Content-Type value names, as a browser finds it; nothing when none.
std::optional<std::string> charsetOfContentType(std::string value) {
    // Lowered as a whole, so the name returned is in lower case too.
    std::transform(value.begin(), value.end(), value.begin(), lowered);
    const std::size_t at = value.find("charset");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    // 7 is the length of "charset". In "text/html; charset=utf-8" the word is found at 11, so i
    // becomes 18, the '='; the value starts at 19 and runs to the end of the text.
    std::size_t i = at + 7;
    while (i < value.size() && isSpace(value[i])) {
        ++i;
    }
    if (i >= value.size() || value[i] != '=') {
        return std::nullopt;
    }
    ++i;
    while (i < value.size() && isSpace(value[i])) {
        ++i;
    }
    if (i < value.size() && (value[i] == '"' || value[i] == '\'')) {
        // A quoted name needs a closing quote of the same kind as the opening one; without it no
        // charset is named. The quotes are left out of the result.
        const std::size_t end = value.find(value[i], i + 1);
        return end == std::string::npos ? std::nullopt
                                        : std::optional(value.substr(i + 1, end - i - 1));
    }
    // An unquoted name ends at a semicolon or white space. For "charset=" i equals the size here,
    // and substr() gives an empty string rather than nothing, which checkMeta() then refuses as a
    // name other than UTF-8.
    const std::size_t end = value.find_first_of("; \t\n\f\r", i);
    return value.substr(i, end == std::string::npos ? std::string::npos : end - i);
}

// Namespace of an open element. It decides how the next tag is read: a <title> or <style> switches
// the tokenizer to another text state in HTML, but not in SVG.
enum class Ns : unsigned char { Html, Svg, MathMl };

// Tree construction's special elements: an end tag never closes an element past one.
bool isSpecial(std::string_view name, Ns ns) {
    // Stored names are in lower case, hence "foreignobject", although SVG spells it foreignObject.
    if (ns == Ns::Svg) {
        return name == "foreignobject" || name == "desc" || name == "title";
    }
    if (ns == Ns::MathMl) {
        static constexpr std::array<std::string_view, 6> kMath = {"mi", "mo",    "mn",
                                                                  "ms", "mtext", "annotation-xml"};
        return oneOf(name, kMath);
    }
    static constexpr std::array<std::string_view, 83> kHtml = {
        "address", "applet",     "area",     "article",    "aside",     "base",     "basefont",
        "bgsound", "blockquote", "body",     "br",         "button",    "caption",  "center",
        "col",     "colgroup",   "dd",       "details",    "dir",       "div",      "dl",
        "dt",      "embed",      "fieldset", "figcaption", "figure",    "footer",   "form",
        "frame",   "frameset",   "h1",       "h2",         "h3",        "h4",       "h5",
        "h6",      "head",       "header",   "hgroup",     "hr",        "html",     "iframe",
        "img",     "input",      "keygen",   "li",         "link",      "listing",  "main",
        "marquee", "menu",       "meta",     "nav",        "noembed",   "noframes", "noscript",
        "object",  "ol",         "p",        "param",      "plaintext", "pre",      "script",
        "search",  "section",    "select",   "source",     "style",     "summary",  "table",
        "tbody",   "td",         "template", "textarea",   "tfoot",     "th",       "thead",
        "title",   "tr",         "track",    "ul",         "wbr",       "xmp"};
    return oneOf(name, kHtml);
}

// Elements that htmlStartTag() keeps off the open list, as they hold no content and wait for no
// end tag. A pushed <br> would stay there and, being special, keep a later "</div>" from closing
// its <div>. "image" is listed because HTML reads it as <img>.
bool isVoid(std::string_view name) {
    static constexpr std::array<std::string_view, 18> kVoid = {
        "area",  "base", "basefont", "bgsound", "br",   "col",  "embed", "frame",  "hr",
        "image", "img",  "input",    "keygen",  "link", "meta", "param", "source", "track"};
    return oneOf(name, kVoid) || name == "wbr";
}

// Start tags that end foreign content: the element is HTML, outside the <svg> or <math>.
bool breaksOut(std::string_view name) {
    static constexpr std::array<std::string_view, 44> kNames = {
        "b",      "big",  "blockquote", "body",  "br",   "center", "code",    "dd",   "div",
        "dl",     "dt",   "em",         "embed", "h1",   "h2",     "h3",      "h4",   "h5",
        "h6",     "head", "hr",         "i",     "img",  "li",     "listing", "menu", "meta",
        "nobr",   "ol",   "p",          "pre",   "ruby", "s",      "small",   "span", "strong",
        "strike", "sub",  "sup",        "table", "tt",   "u",      "ul",      "var"};
    return oneOf(name, kNames);
}

} // namespace

// One way of reading the frame: the tokenizer's state and the open elements.
struct FrameReader::Reading {
    // A new state needs a case in step(), where an unlisted one would ignore its characters, and
    // one in unsafe(), whose default takes it for script text. afterPlace() leaves an unlisted
    // state as it is.
    enum class State : unsigned char {
        Data,
        RcData,
        RawText,
        ScriptData,
        Plaintext,
        TagOpen,
        EndTagOpen,
        TagName,
        RawLessThan, // RCDATA and RAWTEXT: after "<"
        RawEndTagOpen,
        RawEndTagName,
        ScriptLessThan,
        ScriptEndTagOpen,
        ScriptEndTagName,
        ScriptEscapeStart,
        ScriptEscapeStartDash,
        ScriptEscaped,
        ScriptEscapedDash,
        ScriptEscapedDashDash,
        ScriptEscapedLessThan,
        ScriptEscapedEndTagOpen,
        ScriptEscapedEndTagName,
        ScriptDoubleEscapeStart,
        ScriptDoubleEscaped,
        ScriptDoubleEscapedDash,
        ScriptDoubleEscapedDashDash,
        ScriptDoubleEscapedLessThan,
        ScriptDoubleEscapeEnd,
        BeforeAttrName,
        AttrName,
        AfterAttrName,
        BeforeAttrValue,
        AttrValueDouble,
        AttrValueSingle,
        AttrValueUnquoted,
        AfterAttrValueQuoted,
        SelfClosingStartTag,
        BogusComment,
        MarkupDeclarationOpen,
        CommentStart,
        CommentStartDash,
        Comment,
        CommentLessThan,
        CommentLessThanBang,
        CommentLessThanBangDash,
        CommentLessThanBangDashDash,
        CommentEndDash,
        CommentEnd,
        CommentEndBang,
        Doctype,
        CdataSection,
        CdataBracket,
        CdataEnd,
    };

    struct Element {
        std::string name; // lower case
        Ns ns;
        bool htmlPoint; // an HTML integration point
        bool operator==(const Element&) const = default;
    };

    struct Attribute {
        std::string name;
        std::string value;
        bool placed; // a place stands in its value
        bool operator==(const Attribute&) const = default;
    };

    // Whether the browser runs scripts: if so <noscript> holds raw text, otherwise ordinary
    // markup.
    bool scripting = true;
    State state = State::Data;
    State returnTo = State::Data; // the raw state an end tag's "</" came from
    // The root entry is never removed: the loops that close elements stop above index 0, and
    // popForeign() leaves the last one. current() relies on this, since back() on an empty vector
    // is undefined.
    std::vector<Element> open{{"html", Ns::Html, false}};
    std::string tag;
    bool closing = false;
    // Set by a '/' directly before '>'. It counts for <svg>, <math> and foreign elements; other
    // HTML elements ignore it, so "<div/>" opens a <div>.
    bool selfClosing = false;
    std::vector<Attribute> attributes;
    // It also collects the word after "<" or "</" in escaped script text, for comparison with
    // "script".
    std::string buffer;  // a raw end tag's name, or the text of "<!" so far
    std::string rawName; // the element whose text is raw
    std::size_t offset = 0;
    // Offset of the latest '<' met in ordinary text. A '<' in raw or script text does not change
    // it.
    std::size_t tagStart = 0;
    // Where the latest "</body>" begins. One inside a comment, an attribute value or raw text is
    // no tag and is not recorded.
    std::optional<std::size_t> bodyEnd;
    std::optional<Refusal> refusal;
    // Other readings this one has given rise to, for the reader to take up.
    std::vector<Reading> forks;

    bool operator==(const Reading&) const = default;

    const Element& current() const { return open.back(); }

    // Looks at the whole open list rather than the current element: HTML inside a <foreignObject>
    // still counts as foreign, because an <svg> is open around it.
    bool foreign() const {
        return std::any_of(open.begin(), open.end(),
                           [](const Element& e) { return e.ns != Ns::Html; });
    }

    // Name of the outermost foreign element, as the list runs from the root inwards; empty when
    // none is open.
    std::string foreignName() const {
        for (const Element& e : open) {
            if (e.ns != Ns::Html) {
                return e.name;
            }
        }
        return {};
    }

    // MathML elements whose content is read as HTML. The name alone decides, so nothing is stored
    // for them, unlike htmlPoint, which may depend on an attribute.
    bool textPoint(const Element& e) const {
        return e.ns == Ns::MathMl && (e.name == "mi" || e.name == "mo" || e.name == "mn" ||
                                      e.name == "ms" || e.name == "mtext");
    }

    // Whether a start tag is read by HTML's rules here rather than foreign content's.
    bool htmlRulesFor(std::string_view name) const {
        // In order: plain HTML; an integration point such as SVG's <desc>; MathML's text elements,
        // save for two names that stay MathML; and an <svg> directly in <annotation-xml>. The last
        // has to go to htmlStartTag(), since foreignStartTag() would give it the MathML namespace
        // of its parent.
        const Element& e = current();
        return e.ns == Ns::Html || e.htmlPoint ||
               (textPoint(e) && name != "mglyph" && name != "malignmark") ||
               (e.ns == Ns::MathMl && e.name == "annotation-xml" && name == "svg");
    }

    // The offset moves on only after step(), which may call itself again for the same character
    // and must then still see that character's index. In "<<b>" the second '<' is read by TagOpen,
    // then again by Data, and tagStart becomes 1.
    void feed(char c) {
        step(c);
        ++offset;
    }

    void step(char c) {
        // Where a character does not continue a construct, the case sets the state to fall back to
        // and calls step() with the same character, so that state can read it. Otherwise a '<' or
        // a quote that begins something new would be lost.
        switch (state) {
        case State::Data:
            if (c == '<') {
                tagStart = offset;
                state = State::TagOpen;
            }
            break;
        case State::RcData:
        case State::RawText:
            if (c == '<') {
                // RCDATA and RAWTEXT share the three states that look for an end tag, so the one
                // to go back to has to be noted.
                returnTo = state;
                state = State::RawLessThan;
            }
            break;
        case State::ScriptData:
            if (c == '<') {
                state = State::ScriptLessThan;
            }
            break;
        // No character leads out of this state: <plaintext> has no end tag.
        case State::Plaintext:
            break;
        case State::TagOpen:
            if (isLetter(c)) {
                startTag(false, c);
            } else if (c == '/') {
                state = State::EndTagOpen;
            } else if (c == '!') {
                buffer.clear();
                state = State::MarkupDeclarationOpen;
            } else if (c == '?') {
                state = State::BogusComment;
            } else {
                state = State::Data;
                step(c);
            }
            break;
        case State::EndTagOpen:
            if (isLetter(c)) {
                startTag(true, c);
            } else if (c == '>') {
                // "</>" makes neither a tag nor a comment; it is simply dropped.
                state = State::Data;
            } else {
                state = State::BogusComment;
            }
            break;
        case State::TagName:
            if (isSpace(c)) {
                state = State::BeforeAttrName;
            } else if (c == '/') {
                state = State::SelfClosingStartTag;
            } else if (c == '>') {
                emitTag();
            } else {
                tag += lowered(c);
            }
            break;
        case State::RawLessThan:
            if (c == '/') {
                buffer.clear();
                state = State::RawEndTagOpen;
            } else {
                state = returnTo;
                step(c);
            }
            break;
        case State::RawEndTagOpen:
            if (isLetter(c)) {
                state = State::RawEndTagName;
                step(c);
            } else {
                state = returnTo;
                step(c);
            }
            break;
        case State::RawEndTagName:
            endTagName(c, returnTo);
            break;
        case State::ScriptLessThan:
            if (c == '/') {
                buffer.clear();
                state = State::ScriptEndTagOpen;
            } else if (c == '!') {
                state = State::ScriptEscapeStart;
            } else {
                state = State::ScriptData;
                step(c);
            }
            break;
        case State::ScriptEndTagOpen:
            state = isLetter(c) ? State::ScriptEndTagName : State::ScriptData;
            step(c);
            break;
        case State::ScriptEndTagName:
            endTagName(c, State::ScriptData);
            break;
        case State::ScriptEscapeStart:
            state = c == '-' ? State::ScriptEscapeStartDash : State::ScriptData;
            if (c != '-') {
                step(c);
            }
            break;
        case State::ScriptEscapeStartDash:
            // "<!--" leads straight to ScriptEscapedDashDash, because its own dashes may already
            // belong to the closing "-->": in "<!-->" the '>' ends the escape at once.
            state = c == '-' ? State::ScriptEscapedDashDash : State::ScriptData;
            if (c != '-') {
                step(c);
            }
            break;
        case State::ScriptEscaped:
            if (c == '-') {
                state = State::ScriptEscapedDash;
            } else if (c == '<') {
                state = State::ScriptEscapedLessThan;
            }
            break;
        case State::ScriptEscapedDash:
            state = c == '-'   ? State::ScriptEscapedDashDash
                    : c == '<' ? State::ScriptEscapedLessThan
                               : State::ScriptEscaped;
            break;
        case State::ScriptEscapedDashDash:
            if (c == '<') {
                state = State::ScriptEscapedLessThan;
            } else if (c == '>') {
                state = State::ScriptData;
            } else if (c != '-') {
                state = State::ScriptEscaped;
            }
            break;
        case State::ScriptEscapedLessThan:
            if (c == '/') {
                buffer.clear();
                state = State::ScriptEscapedEndTagOpen;
            } else if (isLetter(c)) {
                buffer.clear();
                state = State::ScriptDoubleEscapeStart;
                step(c);
            } else {
                state = State::ScriptEscaped;
                step(c);
            }
            break;
        case State::ScriptEscapedEndTagOpen:
            state = isLetter(c) ? State::ScriptEscapedEndTagName : State::ScriptEscaped;
            step(c);
            break;
        case State::ScriptEscapedEndTagName:
            endTagName(c, State::ScriptEscaped);
            break;
        // Inside "<!--" in a script, a "<script" followed by white space, '/' or '>' begins double
        // escaping. In "<!--<script></script>" the end tag then only leads back to ScriptEscaped,
        // and the real script element needs one more "</script>". A longer word such as "scripts"
        // does not count, as the whole buffer is compared.
        case State::ScriptDoubleEscapeStart:
            if (isSpace(c) || c == '/' || c == '>') {
                state = buffer == "script" ? State::ScriptDoubleEscaped : State::ScriptEscaped;
            } else if (isLetter(c)) {
                buffer += lowered(c);
            } else {
                state = State::ScriptEscaped;
                step(c);
            }
            break;
        case State::ScriptDoubleEscaped:
            if (c == '-') {
                state = State::ScriptDoubleEscapedDash;
            } else if (c == '<') {
                state = State::ScriptDoubleEscapedLessThan;
            }
            break;
        case State::ScriptDoubleEscapedDash:
            state = c == '-'   ? State::ScriptDoubleEscapedDashDash
                    : c == '<' ? State::ScriptDoubleEscapedLessThan
                               : State::ScriptDoubleEscaped;
            break;
        case State::ScriptDoubleEscapedDashDash:
            if (c == '<') {
                state = State::ScriptDoubleEscapedLessThan;
            } else if (c == '>') {
                state = State::ScriptData;
            } else if (c != '-') {
                state = State::ScriptDoubleEscaped;
            }
            break;
        case State::ScriptDoubleEscapedLessThan:
            if (c == '/') {
                buffer.clear();
                state = State::ScriptDoubleEscapeEnd;
            } else {
                state = State::ScriptDoubleEscaped;
                step(c);
            }
            break;
        // Mirror image of ScriptDoubleEscapeStart: a full "</script" ends the double escaping
        // without ending the script element, so no tag is emitted here.
        case State::ScriptDoubleEscapeEnd:
            if (isSpace(c) || c == '/' || c == '>') {
                state = buffer == "script" ? State::ScriptEscaped : State::ScriptDoubleEscaped;
            } else if (isLetter(c)) {
                buffer += lowered(c);
            } else {
                state = State::ScriptDoubleEscaped;
                step(c);
            }
            break;
        case State::BeforeAttrName:
            if (isSpace(c)) {
            } else if (c == '/' || c == '>') {
                // Only '/' and '>' are passed on, so AfterAttrName meets a '=' only after a name,
                // and attributes.back() exists in the value states. A '=' met here begins a name
                // instead: "<a =x>" has the attribute "=x".
                state = State::AfterAttrName;
                step(c);
            } else {
                attributes.push_back({std::string(1, lowered(c)), {}, false});
                state = State::AttrName;
            }
            break;
        case State::AttrName:
            if (isSpace(c) || c == '/' || c == '>') {
                state = State::AfterAttrName;
                step(c);
            } else if (c == '=') {
                state = State::BeforeAttrValue;
            } else {
                attributes.back().name += lowered(c);
            }
            break;
        case State::AfterAttrName:
            if (isSpace(c)) {
            } else if (c == '/') {
                state = State::SelfClosingStartTag;
            } else if (c == '=') {
                // White space may stand before the '=': in "title = 'x'" the name is already
                // complete, and the value still goes to that last attribute.
                state = State::BeforeAttrValue;
            } else if (c == '>') {
                emitTag();
            } else {
                attributes.push_back({std::string(1, lowered(c)), {}, false});
                state = State::AttrName;
            }
            break;
        case State::BeforeAttrValue:
            if (isSpace(c)) {
            } else if (c == '"') {
                state = State::AttrValueDouble;
            } else if (c == '\'') {
                state = State::AttrValueSingle;
            } else if (c == '>') {
                emitTag();
            } else {
                state = State::AttrValueUnquoted;
                step(c);
            }
            break;
        case State::AttrValueDouble:
        case State::AttrValueSingle:
            // The two quoted states differ only in the quote that ends them. The other quote, '<'
            // and '>' are ordinary characters of the value.
            if (c == (state == State::AttrValueDouble ? '"' : '\'')) {
                state = State::AfterAttrValueQuoted;
            } else {
                attributes.back().value += c;
            }
            break;
        case State::AttrValueUnquoted:
            // A '/' belongs to an unquoted value: "<svg width=1/>" has the value "1/" and is not
            // self-closing, so the <svg> stays open.
            if (isSpace(c)) {
                state = State::BeforeAttrName;
            } else if (c == '>') {
                emitTag();
            } else {
                attributes.back().value += c;
            }
            break;
        case State::AfterAttrValueQuoted:
            if (isSpace(c)) {
                state = State::BeforeAttrName;
            } else if (c == '/') {
                state = State::SelfClosingStartTag;
            } else if (c == '>') {
                emitTag();
            } else {
                state = State::BeforeAttrName;
                step(c);
            }
            break;
        case State::SelfClosingStartTag:
            if (c == '>') {
                selfClosing = true;
                emitTag();
            } else {
                // A '/' not directly followed by '>' counts for nothing, and the character is read
                // as if the '/' were white space.
                state = State::BeforeAttrName;
                step(c);
            }
            break;
        case State::BogusComment:
        case State::Doctype:
            if (c == '>') {
                state = State::Data;
            }
            break;
        case State::MarkupDeclarationOpen:
            markupDeclaration(c);
            break;
        // "<!-->" ends in this state and "<!--->" in the next one: HTML takes both for complete
        // comments, so what follows them is outside.
        case State::CommentStart:
            if (c == '-') {
                state = State::CommentStartDash;
            } else if (c == '>') {
                state = State::Data;
            } else {
                state = State::Comment;
                step(c);
            }
            break;
        case State::CommentStartDash:
            if (c == '-') {
                state = State::CommentEnd;
            } else if (c == '>') {
                state = State::Data;
            } else {
                state = State::Comment;
                step(c);
            }
            break;
        case State::Comment:
            if (c == '<') {
                state = State::CommentLessThan;
            } else if (c == '-') {
                state = State::CommentEndDash;
            }
            break;
        case State::CommentLessThan:
            if (c == '!') {
                state = State::CommentLessThanBang;
            } else if (c != '<') {
                state = State::Comment;
                step(c);
            }
            break;
        // A "<!--" written inside a comment can supply the dashes of its end, so these states lead
        // on to the ordinary dash states. In "<!-- <!-->" the final '>' is read by CommentEnd and
        // closes the comment.
        case State::CommentLessThanBang:
            state = c == '-' ? State::CommentLessThanBangDash : State::Comment;
            if (c != '-') {
                step(c);
            }
            break;
        case State::CommentLessThanBangDash:
            state = c == '-' ? State::CommentLessThanBangDashDash : State::CommentEndDash;
            if (c != '-') {
                step(c);
            }
            break;
        case State::CommentLessThanBangDashDash:
            state = State::CommentEnd;
            step(c);
            break;
        case State::CommentEndDash:
            state = c == '-' ? State::CommentEnd : State::Comment;
            if (c != '-') {
                step(c);
            }
            break;
        case State::CommentEnd:
            if (c == '>') {
                state = State::Data;
            } else if (c == '!') {
                state = State::CommentEndBang;
            } else if (c != '-') {
                state = State::Comment;
                step(c);
            }
            break;
        // "--!>" closes a comment just as "-->" does.
        case State::CommentEndBang:
            if (c == '-') {
                state = State::CommentEndDash;
            } else if (c == '>') {
                state = State::Data;
            } else {
                state = State::Comment;
                step(c);
            }
            break;
        case State::CdataSection:
            if (c == ']') {
                state = State::CdataBracket;
            }
            break;
        case State::CdataBracket:
            state = c == ']' ? State::CdataEnd : State::CdataSection;
            break;
        // Further brackets keep this state, so "]]]>" ends the section too: its last two brackets
        // go with the '>'.
        case State::CdataEnd:
            if (c == '>') {
                state = State::Data;
            } else if (c != ']') {
                state = State::CdataSection;
                step(c);
            }
            break;
        }
    }

    // "<!" and what follows: a comment, a doctype, CDATA (in foreign content), or bogus.
    void markupDeclaration(char c) {
        // The text is judged anew with each character, and the state stays as it is while the text
        // is the beginning of an expected word. Case matters for "[CDATA[" but not for "doctype".
        buffer += c;
        std::string lower = buffer;
        std::transform(lower.begin(), lower.end(), lower.begin(), lowered);
        // The current element decides, not the list as a whole: in an HTML element within
        // <foreignObject>, "<![CDATA[" begins a bogus comment.
        const bool cdata = current().ns != Ns::Html;
        if (buffer == "--") {
            state = State::CommentStart;
        } else if (lower == "doctype") {
            state = State::Doctype;
        } else if (cdata && buffer == "[CDATA[") {
            state = State::CdataSection;
        } else if (!std::string_view("--").starts_with(buffer) &&
                   !std::string_view("doctype").starts_with(lower) &&
                   !(cdata && std::string_view("[CDATA[").starts_with(buffer))) {
            // Bogus: the text read so far is its start, and a '>' in it ends it.
            const bool ended = buffer.find('>') != std::string::npos;
            state = ended ? State::Data : State::BogusComment;
        }
    }

    // The name after "</" in raw text: the end tag of the raw element ends the text.
    void endTagName(char c, State text) {
        if (isLetter(c)) {
            buffer += lowered(c);
            return;
        }
        // The whole word has to be the raw element's name: "</titles>" in a <title> stays text. On
        // a match c is read again as part of the tag, so that a '>' ends it at once and attributes
        // are passed over as in other end tags.
        if (buffer == rawName && (isSpace(c) || c == '/' || c == '>')) {
            closing = true;
            tag = rawName;
            attributes.clear();
            selfClosing = false;
            state = State::BeforeAttrName;
            step(c);
            return;
        }
        state = text;
        step(c);
    }

    // Clears what the previous tag left, since all tags share these fields. End tags gather
    // attributes too, though emitTag() makes no use of them.
    void startTag(bool isEnd, char first) {
        closing = isEnd;
        tag.assign(1, lowered(first));
        attributes.clear();
        selfClosing = false;
        state = State::TagName;
    }

    // The first of a name wins, as HTML drops later duplicates: "<meta charset=utf-8 charset=x>"
    // declares utf-8. The pointer is good only until attributes changes.
    const Attribute* attribute(std::string_view name) const {
        for (const Attribute& a : attributes) {
            if (a.name == name) {
                return &a;
            }
        }
        return nullptr;
    }

    void emitTag() {
        // Has to come before the tag is handled: htmlStartTag() may replace it by a raw text
        // state, and takes anything other than Data as a sign that it did.
        state = State::Data;
        if (closing) {
            if (tag == "body") {
                bodyEnd = tagStart;
            }
            if (tag == rawName) {
                rawName.clear();
            }
            endTag(tag);
            return;
        }
        if (htmlRulesFor(tag)) {
            htmlStartTag();
        } else {
            foreignStartTag();
        }
    }

    // Runs once the tag is complete, because attributes come in any order: while a place is being
    // put into content, an http-equiv may still follow. unsafeValue() therefore lets content pass,
    // and the placed mark is looked at here. If several tests fail, the last one's refusal stands.
    void checkMeta() {
        const Attribute* charset = attribute("charset");
        // An empty charset is refused as well, since the empty string is not among the labels.
        if (charset && !namesUtf8(charset->value)) {
            refusal = Refusal{false, charset->value, tagStart};
        }
        const Attribute* equiv = attribute("http-equiv");
        const Attribute* content = attribute("content");
        if (equiv && content && content->placed) {
            refusal = Refusal{true, {}, tagStart};
        }
        if (equiv && content) {
            std::string kind = equiv->value;
            std::transform(kind.begin(), kind.end(), kind.begin(), lowered);
            const auto named = charsetOfContentType(content->value);
            // Only a "content-type" declares a charset; the same word in the content of a
            // "refresh", for instance, means nothing.
            if (kind == "content-type" && named && !namesUtf8(*named)) {
                refusal = Refusal{false, *named, tagStart};
            }
        }
    }

    void htmlStartTag() {
        if (tag == "meta") {
            checkMeta();
        }
        static constexpr std::array<std::string_view, 12> kSwitching = {
            "svg",      "math",     "style",     "xmp",   "iframe", "noembed",
            "noframes", "noscript", "plaintext", "title", "script", "template"};
        const bool inSelect = std::any_of(open.begin(), open.end(), [](const Element& e) {
            return e.ns == Ns::Html && e.name == "select";
        });
        // The copy is taken before the element is opened and with the state at Data, so it goes on
        // as if the tag were not there. After "<select><title>" this reading is in RCDATA with a
        // <title> open, and the fork in Data with the <select> innermost. <script> and <template>
        // are left out, as both kinds of parser take them.
        if (inSelect && oneOf(std::string_view(tag), kSwitching) && tag != "script" &&
            tag != "template") {
            // Older parsers ignore these in a <select>, today's take them: both are read.
            forks.push_back(*this);
        }
        if (tag == "svg" || tag == "math") {
            if (!selfClosing) {
                open.push_back({tag, tag == "svg" ? Ns::Svg : Ns::MathMl, false});
            }
            return;
        }
        if (isVoid(tag)) {
            return;
        }
        static constexpr std::array<std::string_view, 5> kRaw = {"style", "xmp", "iframe",
                                                                 "noembed", "noframes"};
        // These elements stop the search for tags other than their own end tag, and <plaintext>
        // even for that one. <noscript> is among them only with scripting: in <noscript><p
        // title="</noscript>"> that reading ends the element inside the quotes, while the other is
        // still in an attribute value.
        if (tag == "script") {
            state = State::ScriptData;
        } else if (tag == "title" || tag == "textarea") {
            state = State::RcData;
        } else if (oneOf(std::string_view(tag), kRaw) || (tag == "noscript" && scripting)) {
            state = State::RawText;
        } else if (tag == "plaintext") {
            state = State::Plaintext;
        }
        if (state != State::Data) {
            rawName = tag;
        }
        // Raw text elements are pushed as well, so that the end tag put together by endTagName()
        // finds one to close.
        open.push_back({tag, Ns::Html, false});
    }

    void foreignStartTag() {
        // <font> leaves foreign content only with one of these three attributes; a bare <font>
        // becomes a foreign element.
        const bool fontBreaks =
            tag == "font" && (attribute("color") != nullptr || attribute("face") != nullptr ||
                              attribute("size") != nullptr);
        if (breaksOut(tag) || fontBreaks) {
            // popForeign() goes first, because htmlStartTag() pushes onto what it leaves. In
            // "<svg><g><p>" both <g> and <svg> are closed, so <p> is a child of HTML and foreign()
            // is false again.
            popForeign();
            htmlStartTag();
            return;
        }
        if (selfClosing) {
            return;
        }
        // A child takes its parent's namespace. The state stays at Data, so a <style> or <title>
        // in SVG holds ordinary markup, unlike its HTML namesake.
        const Ns ns = current().ns;
        // For SVG the name alone makes an integration point. <annotation-xml> needs an encoding of
        // "text/html" or "application/xhtml+xml" as well, in any case; without one its children
        // stay MathML, apart from <svg>.
        bool point = ns == Ns::Svg && (tag == "foreignobject" || tag == "desc" || tag == "title");
        if (ns == Ns::MathMl && tag == "annotation-xml") {
            if (const Attribute* encoding = attribute("encoding")) {
                std::string value = encoding->value;
                std::transform(value.begin(), value.end(), value.begin(), lowered);
                point = value == "text/html" || value == "application/xhtml+xml";
            }
        }
        open.push_back({tag, ns, point});
    }

    // Until the current element is HTML or an integration point.
    void popForeign() {
        // An integration point stops the loop and stays open, as HTML may stand in it: in
        // "<svg><desc><svg><p>" only the inner <svg> is closed.
        while (open.size() > 1 && current().ns != Ns::Html && !current().htmlPoint &&
               !textPoint(current())) {
            open.pop_back();
        }
    }

    void endTag(const std::string& name) {
        if (current().ns != Ns::Html) {
            if (name == "br" || name == "p") {
                // Today's parsers leave the foreign content here; older ones (html5lib
                // among them) close nothing: both are read.
                Reading older = *this;
                // Works on the copy, made before popForeign() changes this reading. With
                // "<svg><g></p>" the older reading finds no <p> to close and stays inside the
                // <svg>, where unsafe() objects; this one leaves both elements.
                older.foreignEndTag(name);
                forks.push_back(std::move(older));
                popForeign();
                htmlEndTag(name);
                return;
            }
            foreignEndTag(name);
            return;
        }
        htmlEndTag(name);
    }

    // Foreign content's end tag: it closes the nearest foreign element of its name, or is
    // read by HTML's rules once an HTML element is reached.
    void foreignEndTag(const std::string& name) {
        if (current().ns != Ns::Html) {
            // open[i] is foreign at every turn, since the loop stops as soon as the element below
            // is HTML. resize(i) closes the match together with all that is open inside it.
            for (std::size_t i = open.size() - 1; i > 0; --i) {
                if (open[i].name == name) {
                    open.resize(i);
                    return;
                }
                if (open[i - 1].ns == Ns::Html) {
                    break;
                }
            }
        }
        htmlEndTag(name);
    }

    // An end tag closes the nearest open element of its name, never past a special one.
    void htmlEndTag(const std::string& name) {
        if (name == "body" || name == "html") {
            return; // the body ends, and nothing in it closes
        }
        // The name is compared before the special test, so that a special element can be closed by
        // its own end tag. "<div><b></div>" closes both elements; in "<b><div></b>" the <div>
        // stops the search and <b> stays open.
        for (std::size_t i = open.size() - 1; i > 0; --i) {
            const Element& e = open[i];
            if (e.ns == Ns::Html && e.name == name) {
                open.resize(i);
                return;
            }
            if (isSpecial(e.name, e.ns)) {
                return;
            }
        }
    }

    // An empty string means that this reading has no objection. Foreign content is refused
    // whatever the state, but only open elements count: the attributes of an <svg> tag still being
    // read are judged by their names, like those of other tags.
    std::string unsafe() const {
        if (foreign()) {
            return "inside <" + foreignName() + ">";
        }
        switch (state) {
        case State::Data:
        case State::Plaintext:
        case State::BogusComment:
        case State::Comment:
        case State::CommentStart:
        case State::CommentStartDash:
        case State::CommentLessThan:
        case State::CommentLessThanBang:
        case State::CommentLessThanBangDash:
        case State::CommentLessThanBangDashDash:
        case State::CommentEndDash:
        case State::CommentEnd:
        case State::CommentEndBang:
            return "";
        case State::RcData:
        case State::RawText:
            // Escaped text has no '<' and so cannot end raw text; <title>, <textarea> and the like
            // show it as it is. In a <style> it would be read as CSS.
            return rawName == "style" ? "inside <style>" : "";
        case State::RawLessThan:
        case State::RawEndTagOpen:
        case State::RawEndTagName:
        case State::TagOpen:
        case State::EndTagOpen:
        case State::TagName:
        case State::MarkupDeclarationOpen:
            return "inside a tag's name";
        case State::Doctype:
            return "inside the doctype";
        case State::CdataSection:
        case State::CdataBracket:
        case State::CdataEnd:
            return "inside CDATA";
        case State::BeforeAttrName:
        case State::AttrName:
        case State::AfterAttrName:
        case State::AfterAttrValueQuoted:
        case State::SelfClosingStartTag:
            return "inside a tag, outside an attribute value";
        // Without quotes, a space in the value would end it and let the rest be read as further
        // attributes.
        case State::BeforeAttrValue:
        case State::AttrValueUnquoted:
            return "in an attribute value without quotes";
        case State::AttrValueDouble:
        case State::AttrValueSingle:
            return unsafeValue();
        default: // the script's own states
            return "inside <script>";
        }
    }

    std::string unsafeValue() const {
        const std::string& name = attributes.back().name;
        // Every name that begins with "on" is refused, so no list of events has to be kept up to
        // date. Names that merely start that way are refused with them.
        if (name.starts_with("on")) {
            return "in the event-handler attribute " + name;
        }
        if (name == "style") {
            return "in the style attribute";
        }
        if (attributeRunsOrLoads(name)) {
            return "in the attribute " + name + ", which a browser follows or runs";
        }
        if (tag == "meta" && (name == "charset" || name == "http-equiv")) {
            return "in the <meta> attribute " + name;
        }
        return "";
    }

    bool inAttribute() const {
        return state == State::AttrValueDouble || state == State::AttrValueSingle;
    }

    // A place's escaped text holds no '<', '>', '&' or quote: only in a comment can it
    // change the state, as the comment's dashes and '!' may leave it at any of these.
    std::vector<State> afterPlace() {
        if (inAttribute()) {
            attributes.back().placed = true;
        }
        switch (state) {
        case State::CommentStart:
        case State::CommentStartDash:
        case State::Comment:
        case State::CommentLessThan:
        case State::CommentLessThanBang:
        case State::CommentLessThanBangDash:
        case State::CommentLessThanBangDashDash:
        case State::CommentEndDash:
        case State::CommentEnd:
        case State::CommentEndBang:
            // The place's own dashes decide which of these it is. After a value ending in "--" a
            // '>' in the frame closes the comment, while after one ending in a letter it is part
            // of it, so what follows has to be read both ways.
            return {State::Comment, State::CommentEndDash, State::CommentEnd,
                    State::CommentEndBang};
        case State::RawLessThan:
        case State::RawEndTagOpen:
        case State::RawEndTagName:
            return {returnTo};
        default:
            return {state};
        }
    }
};

FrameReader::FrameReader() {
    // resize() builds both with scripting on, and the second is then switched off. As the
    // comparison in keep() includes this field, the two never merge, however alike they are
    // otherwise.
    readings_.resize(2);
    readings_[1].scripting = false;
}

// Defined here because destroying the list of readings needs the complete Reading type, which
// exists only in this source file.
FrameReader::~FrameReader() = default;

void FrameReader::feed(std::string_view text) {
    for (const char c : text) {
        bool forked = false;
        // Forks wait inside the reading that raised them until this loop is over, since adding to
        // readings_ here could move the elements being visited. They are taken up before the next
        // character, which they have to read as well.
        for (Reading& reading : readings_) {
            reading.feed(c);
            forked = forked || !reading.forks.empty();
        }
        if (forked) {
            takeUpForks();
        }
    }
    // The first refusal found is kept, over later calls too. It is collected after the whole text
    // has been read, so a refusal does not stop the reading.
    for (const Reading& reading : readings_) {
        if (reading.refusal && !refusal_) {
            refusal_ = reading.refusal;
        }
    }
}

// One objection is enough, because a browser may follow whichever reading objects; the first in
// the list to do so supplies the words. Past the limit some readings have been dropped, so those
// left cannot answer for all, and the result is an objection from then on.
std::string FrameReader::unsafe() const {
    if (tooMany_) {
        return "where browsers may read the frame before it in too many ways";
    }
    for (const Reading& reading : readings_) {
        if (std::string why = reading.unsafe(); !why.empty()) {
            return why;
        }
    }
    return "";
}

// True as soon as one reading is inside a quoted value; the others may be elsewhere.
bool FrameReader::inAttribute() const {
    return std::any_of(readings_.begin(), readings_.end(),
                       [](const Reading& r) { return r.inAttribute(); });
}

void FrameReader::takeUpForks() {
    std::vector<Reading> next;
    for (Reading& reading : readings_) {
        // The forks are taken out before the reading itself is moved, and the list is left empty:
        // feed() takes a non-empty one for new forks, and the comparison in keep() includes it.
        std::vector<Reading> forks = std::move(reading.forks);
        reading.forks.clear();
        next.push_back(std::move(reading));
        for (Reading& fork : forks) {
            next.push_back(std::move(fork));
        }
    }
    keep(std::move(next));
}

void FrameReader::keep(std::vector<Reading> next) {
    std::vector<Reading> distinct;
    // The first of several equal readings stays, in the order given. With a second place right
    // after the first in a comment, the four readings with scripting give 16 copies, of which 4
    // are distinct. Readings that become equal through feed() alone are merged only at the next
    // call.
    for (Reading& reading : next) {
        if (std::find(distinct.begin(), distinct.end(), reading) == distinct.end()) {
            distinct.push_back(std::move(reading));
        }
    }
    // Each place in a comment, or each tag parsers differ on, may multiply the readings:
    // so many are never needed by a frame written to be read one way.
    constexpr std::size_t kMostReadings = 32;
    if (distinct.size() > kMostReadings) {
        // Nothing here sets this back. Cutting the list then only bounds the work of later feed()
        // calls, since unsafe() and bodyEnd() stop answering from it.
        tooMany_ = true;
        distinct.resize(kMostReadings);
    }
    readings_ = std::move(distinct);
}

// Belongs between the feed() for the text before the value and the one for the text after it. The
// value itself is not read and does not count in the offsets.
void FrameReader::place() {
    std::vector<Reading> next;
    for (Reading& reading : readings_) {
        // afterPlace() runs once per reading, before the first copy is made, so the placed mark it
        // sets is in the copies. Outside comments it gives a single state, and the number of
        // readings does not grow.
        for (const Reading::State state : reading.afterPlace()) {
            next.push_back(reading);
            next.back().state = state;
        }
    }
    keep(std::move(next));
}

// A reading that recorded no "</body>" counts as disagreeing with one that did. If the only one
// stands inside <noscript>, the reading with scripting takes it for text, and the result is
// nothing.
std::optional<std::size_t> FrameReader::bodyEnd() const {
    if (tooMany_) {
        return std::nullopt;
    }
    // front() is valid because the list is never empty: it starts with two readings, and
    // afterPlace() returns at least one state for each.
    const std::optional<std::size_t> first = readings_.front().bodyEnd;
    for (const Reading& reading : readings_) {
        if (reading.bodyEnd != first) {
            return std::nullopt;
        }
    }
    return first;
}

} // namespace report

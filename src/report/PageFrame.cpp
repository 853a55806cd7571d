#include "report/PageFrame.h"

#include "report/Cp1252.h"
#include "report/LineText.h"
#include "report/Scan.h"
#include "system/Descriptors.h"
#include "system/Errors.h"

#include <algorithm>
#include <array>

namespace report {

namespace {

char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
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
            if (isAsciiLetter(c)) {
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
            if (isAsciiLetter(c)) {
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
        const std::string_view place = trimmedBlanks(text.substr(open + 2, close - open - 2));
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
        } else {
            throw ReportError(where() + "unknown place " + std::string(spelled) +
                              " in the page frame (known: {{title}}, {{report}}, {{charset}})");
        }
        bool inAttribute = false;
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

void PageTemplate::write(const LineList& report, std::string_view title,
                         std::optional<LineSpan> firstHeading, const PageOutput& out) const {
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
        std::transform(lower.begin(), lower.end(), lower.begin(), lowered);
        if (const std::size_t at = lower.rfind("</body"); at != std::string::npos) {
            piece->text.insert(at, html);
            return frame;
        }
    }
    frame.pieces_.push_back({Place::Text, std::string(html), false});
    return frame;
}

} // namespace report

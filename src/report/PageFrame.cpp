/*
 * Turns a frame's text into an ordered list of literal pieces and places, and writes a page by
 * walking that list. While parsing, every literal goes through one FrameReader, whose state at a
 * place decides whether the place may stand there and how it is escaped later. The reader's
 * position for the body end tag is turned into a piece and an offset, which is where later
 * additions are inserted. Writing and adding leave the template unchanged, so one parsed frame can
 * serve many pages and variants.
 */
#include "report/PageFrame.h"

#include "report/Columns.h"

#include "report/Cp1252.h"
#include "report/FrameReader.h"
#include "report/LineText.h"
#include "report/Scan.h"
#include "system/Descriptors.h"
#include "system/Errors.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace report {

namespace {

// A frame's bytes as UTF-8, read as a report is read: a byte-order mark says how, else
// UTF-8 when valid, else Windows-1252.
std::string textAsUtf8(std::string_view bytes) {
    std::string text;
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        Utf16Decoder utf16(bytes[0] == '\xFE');
        // When feed returns false, finish is skipped and whatever text holds by then is the
        // result.
        if (utf16.feed(bytes.data() + 2, bytes.size() - 2, text)) {
            utf16.finish(text);
        }
        return text;
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    } else {
        Utf8Check check;
        // Bytes below 0x80 are stepped over here; the others go to the check, which returns the
        // next position to look at. The loop stops at the first failure.
        for (std::size_t at = 0; at < bytes.size() && check.valid();) {
            at = static_cast<unsigned char>(bytes[at]) < 0x80
                     ? at + 1
                     : check.sequence(bytes.data(), at, bytes.size());
        }
        check.end();
        if (!check.valid()) {
            // One bad sequence makes the whole text Windows-1252, so a pair C3 A9 elsewhere in it
            // comes out as two characters, not one.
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

// Each turn of the loop stores the literal up to the next opening braces, even an empty one, and
// then the place. The pieces therefore alternate and both start and end with text: a, title, b,
// report gives five pieces, the last one empty. With `ours` false, the heading-lines, columns and
// lang places are refused as unknown.
PageTemplate PageTemplate::parse(std::string_view text, const std::string& name, bool ours) {
    PageTemplate frame;
    FrameReader context;
    std::size_t line = 1;
    std::size_t counted = 0;   // where `line` was counted to
    std::size_t lineEnd = 0;   // the end of the line that `counted` is on
    bool lineEndKnown = false; // found once per line, so that a long line costs no more
    // Lines end as a report's do: at CR LF, LF or CR alone.
    auto countTo = [&](std::size_t upTo) {
        for (std::size_t i = text.find_first_of("\r\n", counted); i < upTo;
             i = text.find_first_of("\r\n", i + 1)) {
            if (text[i] == '\n' || i + 1 >= text.size() || text[i + 1] != '\n') {
                ++line;
                lineEndKnown = false;
            }
        }
        // Calls must come with rising positions: after a step back, the breaks in between would be
        // counted a second time.
        counted = upTo;
    };
    const auto where = [&] { return name + ":" + std::to_string(line) + ": "; };
    bool hasReport = false;
    std::size_t metaPlaceLine = 0;
    std::string metaPlace;
    std::size_t fed = 0; // how much of the page's own text the reader has read
    // Where each piece of the frame's own text starts in what the reader read.
    std::vector<std::size_t> fedAt;
    const auto feed = [&](std::string_view literal, std::size_t at) {
        const std::size_t start = fed;
        context.feed(literal);
        fed += literal.size();
        // The reader can refuse a place only once more of the tag has been fed, after the place
        // was accepted. The message therefore uses the line and spelling saved when the place was
        // met.
        if (const auto& refusal = context.refusal(); refusal && refusal->placeInContent) {
            throw sys::ReportError(
                name + ":" + std::to_string(metaPlaceLine) + ": " + metaPlace +
                " cannot stand in the content of a <meta http-equiv> in the page "
                "frame: no escaping makes a report's text safe there");
        } else if (refusal) {
            // The line of the <meta> tag.
            countTo(std::min(at + (refusal->at > start ? refusal->at - start : 0), text.size()));
            throw sys::ReportError(where() + "the page frame declares the charset \"" +
                                   refusal->charset +
                                   "\"; the page is UTF-8, and a report's text " +
                                   "read in another could act as markup");
        }
    };
    std::size_t from = 0;
    // A frame that ends with a place leaves `from` equal to the size; the loop must run once more
    // then, to add the empty last text.
    while (from <= text.size()) {
        const std::size_t open = text.find("{{", from);
        // Without another place `open` is npos, and substr cuts the huge length down to the rest
        // of the text.
        const std::string_view literal = text.substr(from, open - from);
        fedAt.push_back(fed);
        frame.pieces_.push_back({Place::Text, std::string(literal), false});
        feed(literal, from);
        if (open == std::string_view::npos) {
            break;
        }
        countTo(open);
        if (!lineEndKnown) {
            lineEnd = std::min(text.find_first_of("\r\n", open), text.size());
            lineEndKnown = true;
        }
        // The view ends at the line's end, so closing braces on a later line are not taken for
        // this place's.
        const std::size_t close = text.substr(0, lineEnd).find("}}", open + 2);
        if (close == std::string_view::npos) {
            throw sys::ReportError(where() + "a {{ without }} on its line in the page frame");
        }
        const std::string_view spelled = text.substr(open, close + 2 - open);
        // Blanks inside the braces are dropped for the comparison, while `spelled` keeps them for
        // the messages.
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
        } else if (ours && place == "columns") {
            kind = Place::Columns;
        } else if (ours && place == "lang") {
            kind = Place::Lang;
        } else if (place == "updated") {
            kind = Place::Updated;
        } else {
            throw sys::ReportError(
                where() + "unknown place " + std::string(spelled) +
                " in the page frame (known: {{title}}, {{report}}, {{charset}}, " + "{{updated}})");
        }
        if (kind == Place::Updated) {
            // Markup of its own: it stands only where the frame's text is markup.
            if (!context.unsafe().empty() || context.inAttribute()) {
                throw sys::ReportError(
                    where() + "{{updated}} stands only in the page frame's text, " +
                    "outside tags and outside <script>, <style>, <svg> and <math>");
            }
        }
        bool inAttribute = false;
        if (kind == Place::Columns || kind == Place::Lang) {
            inAttribute = context.inAttribute();
        }
        if (kind == Place::Title || kind == Place::Report) {
            // The string is both the test and the wording: empty means the place may stand here,
            // otherwise it completes the message.
            const std::string unsafe = context.unsafe();
            if (!unsafe.empty()) {
                throw sys::ReportError(where() + std::string(spelled) + " cannot stand " + unsafe +
                                       " in the page frame: no escaping makes a report's text safe "
                                       "there");
            }
            inAttribute = context.inAttribute();
            if (inAttribute) {
                metaPlaceLine = line;
                metaPlace = spelled;
            }
            // The report's text is not known yet, so the reader is told that a place stands here
            // instead of being fed text.
            context.place();
        }
        frame.pieces_.push_back({kind, {}, inAttribute});
        fedAt.push_back(fed);
        // Places whose content has a known form are fed as text, so that the reader follows the
        // page a browser will get; a charset declaration made with this place then reads as utf-8.
        // `fed` grows with it, which keeps later positions in step with the reader's.
        if (kind == Place::Charset) {
            feed("utf-8", open); // what the page holds there
        } else if (kind == Place::HeadingLines) {
            feed("1-2", open);
        } else if (kind == Place::Updated) {
            feed(UpdatedLine(sys::LocalTime()), open);
        }
        from = close + 2;
    }
    if (!hasReport) {
        // The last line, not the empty one after a final break.
        const bool endsWithBreak = !text.empty() && text.back() == '\n';
        countTo(text.size() - (endsWithBreak ? 1 : 0));
        throw sys::ReportError(where() + "the page frame ends without a {{report}} place");
    }
    if (const auto end = context.bodyEnd()) {
        // The piece of the frame's own text that holds the real </body>.
        for (std::size_t i = frame.pieces_.size(); i-- > 0;) {
            if (frame.pieces_[i].place == Place::Text && fedAt[i] <= *end) {
                frame.bodyEnd_ = BodyEnd{i, *end - fedAt[i]};
                break;
            }
        }
    }
    return frame;
}

PageTemplate PageTemplate::fromFile(const std::string& path) {
    const std::string bytes = readFileUpTo(path, kFrameLimit);
    // The limit is on the bytes as stored, and a file of exactly that size passes. The UTF-8 made
    // from them may be longer, as a Windows-1252 euro sign grows from one byte to three.
    if (bytes.size() > kFrameLimit) {
        throw sys::ReportError(path + ": the page frame is larger than " +
                                   std::to_string(kFrameLimit / (1024 * 1024)) +
                                   " MiB, the most a frame may be",
                               path);
    }
    return parse(textAsUtf8(bytes), path);
}

void PageTemplate::write(const LineList& report, std::string_view title,
                         std::optional<LineSpan> firstHeading, const PageOutput& out,
                         std::string_view lang,
                         const std::optional<sys::LocalTime>& updated) const {
    for (const Piece& piece : pieces_) {
        switch (piece.place) {
        case Place::Text:
            out(piece.text);
            break;
        case Place::Title:
            // The title is UTF-8 even when the report is not, so its encoding is fixed here while
            // the report's text is read in the report's own.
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
                // The span counts from zero and the page from one, both ends included: first 2 and
                // count 3 give 3-5.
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
        case Place::Updated:
            if (updated) {
                // The piece's text is empty for a place parsed from a frame; live fills it with
                // the attribute its script looks for.
                out(UpdatedLine(*updated, piece.text));
            }
            break;
        }
    }
}

// The html goes out unescaped and is not read by a FrameReader, so it must be markup that is
// complete in itself.
PageTemplate PageTemplate::withBeforeBodyEnd(std::string_view html) const {
    return withBeforeBodyEnd({{Place::Text, std::string(html), false}});
}

PageTemplate PageTemplate::withBeforeBodyEnd(std::vector<Piece> pieces) const {
    PageTemplate frame = *this;
    auto at = frame.pieces_.end();
    if (bodyEnd_) {
        // The piece that holds </body> split there, the new pieces between its halves.
        Piece& holder = frame.pieces_[bodyEnd_->piece];
        // The tail has to be copied before the erase below cuts it off. `holder` refers into the
        // vector, so its use must end before the insert, which may move the pieces.
        Piece rest{Place::Text, holder.text.substr(bodyEnd_->at), false};
        holder.text.erase(bodyEnd_->at);
        // As the last of the added pieces, the tail with the end tag lands behind the new ones.
        pieces.push_back(std::move(rest));
        at = frame.pieces_.begin() + static_cast<std::ptrdiff_t>(bodyEnd_->piece) + 1;
    }
    const std::size_t added = pieces.size();
    frame.pieces_.insert(at, std::make_move_iterator(pieces.begin()),
                         std::make_move_iterator(pieces.end()));
    if (bodyEnd_) {
        // `added` includes the tail, so this is the tail's new index: holder 4 with two new pieces
        // gives 4 + 3 = 7, and the tag starts it. A second call thus inserts after the first one's
        // pieces.
        frame.bodyEnd_ = BodyEnd{bodyEnd_->piece + added, 0};
    }
    return frame;
}

PageTemplate PageTemplate::live(unsigned refreshSeconds) const {
    std::vector<Piece> added;
    if (std::none_of(pieces_.begin(), pieces_.end(),
                     [](const Piece& piece) { return piece.place == Place::Updated; })) {
        added.push_back({Place::Updated, " data-above=\"\"", false});
    }
    // The script looks up the line as soon as it runs, so the line must come before it.
    added.push_back({Place::Text, RefreshScript(refreshSeconds), false});
    return withBeforeBodyEnd(std::move(added));
}

} // namespace report

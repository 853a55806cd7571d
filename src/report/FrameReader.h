#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// Follows a page frame's text as a browser's HTML parser reads it, far enough to tell
// where each place stands: in text or in a quoted attribute value, where escaping keeps a
// report's text from acting, or where nothing does. It reads the frame as the standard's
// tokenizer does (script data with its escaped and double-escaped states, comments, CDATA
// in foreign content) and keeps the open elements as tree construction would, for what
// decides the tokenizer's next state: <svg> and <math> with their integration points, and
// the elements whose text is raw. What a browser may read in more than one way is read
// every way at once, and a place must be safe in each: <noscript> is raw text with script
// on and markup with it off, and a place in a comment may end as any of the comment's
// states. It errs towards refusing.
class FrameReader {
  public:
    FrameReader();
    ~FrameReader();
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;

    // The frame's own text, as written into the page.
    void feed(std::string_view text);
    // Why a place standing here would be unsafe, or "" where escaping makes it safe.
    std::string unsafe() const;
    // Whether the place here stands in a quoted attribute value, where quotes are escaped.
    bool inAttribute() const;
    // A place's text, escaped for where it stands, comes here.
    void place();
    // What in the frame read so far refuses it whatever its places: a place in the content
    // of a <meta http-equiv>, or a charset declared other than UTF-8, the page's.
    struct Refusal {
        bool placeInContent; // else a charset declared
        std::string charset;
        std::size_t at; // where in the text fed the <meta> tag starts
        bool operator==(const Refusal&) const = default;
    };
    const std::optional<Refusal>& refusal() const { return refusal_; }
    // Where, in the text fed, the last </body> end tag starts, when every reading agrees.
    std::optional<std::size_t> bodyEnd() const;

    struct Reading;

  private:
    void takeUpForks();
    void keep(std::vector<Reading> next);

    std::vector<Reading> readings_;
    std::optional<Refusal> refusal_;
    // More readings than are followed were left: every later place is refused.
    bool tooMany_ = false;
};

} // namespace report

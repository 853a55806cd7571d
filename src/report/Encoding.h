#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace report {

// What a line list's bytes are. Every older report is Windows-1252, one byte one
// character; a UTF-8 report keeps its UTF-8 bytes. UTF-16 files load as UTF-8.
enum class Encoding { Windows1252, Utf8 };

// How a file's bytes are read: guessed, or as the user says.
enum class Reading { Guess, Windows1252, Utf8, Utf16LE, Utf16BE };

// "utf-8", "windows-1252", "utf-16le" or "utf-16be" (any letter case); nothing else.
std::optional<Reading> readingNamed(std::string_view name);
std::string_view nameOf(Reading reading);

// The bytes of U+FEFF that start a file in the encoding `reading` names, when it names
// one that has them (UTF-8, UTF-16 either way); else nothing.
std::string_view byteOrderMark(Reading reading);

// What loading found out about a report file.
struct Loaded {
    // How its bytes were read (never Guess); the text is UTF-8 unless this is
    // Windows1252.
    Reading read = Reading::Windows1252;
    enum class Why {
        Asked,         // the caller said how
        ByteOrderMark, // the file starts with one
        ValidUtf8,     // valid UTF-8 with bytes from 0x80 up
        Ascii,         // no byte from 0x80 up
        NotUtf8,       // not valid UTF-8 from faultAt on
    } why = Why::Asked;
    std::uint64_t faultAt = 0;
    // A NUL ended the text: where it stands in the file, and how many bytes from it on
    // were left out (the NUL's own included). A stream is counted only so far: past that,
    // leftOut is a floor (atLeast).
    struct NulCut {
        std::uint64_t offset;
        std::uint64_t leftOut;
        bool atLeast = false;
    };
    std::optional<NulCut> nul;
};

// How a report whose first bytes are `start` starts to be read when `reading` is asked
// for: a byte-order mark settles a guess (else `loaded.read` stays Guess), and `mark` of
// those bytes are the mark, which is not text (one that names another encoding than the
// one asked for is, as that encoding reads it).
struct ReadingStart {
    Loaded loaded;
    std::size_t mark = 0;
};
ReadingStart readingStart(std::string_view start, Reading reading);

// What the user is told about a NUL that ended the text of the report `name`.
std::string nulCutMessage(const std::string& name, const Loaded::NulCut& cut);

// The byte length of the first `chars` characters of a line (all of it when shorter).
// In UTF-8 a character is a lead byte with its continuation bytes.
std::size_t prefixBytes(std::string_view line, std::size_t chars, Encoding encoding);

// Appends the UTF-8 bytes of a character (at most U+10FFFF, no surrogate).
void appendUtf8(std::string& out, char32_t ch);

// The character that starts at text[0] and its byte length; a byte that starts no
// valid UTF-8 sequence gives U+FFFD and length 1. Requires a non-empty text.
struct Utf8Char {
    char32_t ch;
    std::size_t length;
};
Utf8Char decodeUtf8(std::string_view text);

// Checks bytes for UTF-8 as they stream past, piece by piece: a sequence may be split
// between two pieces. Only bytes from 0x80 up need be shown to it (see `sequence`);
// ASCII between sequences is valid by itself.
class Utf8Check {
  public:
    // Checks the sequence whose lead byte is p[at] (0x80 up), as far as p[n]; returns
    // where checking goes on. On the first fault the check is over: valid() turns false
    // and the returned place is the faulty byte.
    std::size_t sequence(const char* p, std::size_t at, std::size_t n);
    // Continues a sequence split at the end of the last piece; returns where the piece's
    // own bytes start. Call first with every new piece.
    std::size_t resume(const char* p, std::size_t n);
    // The text ends here (its end or a NUL): a sequence cut short is a fault.
    void end();

    bool valid() const { return valid_; }
    // Whether a byte from 0x80 up was seen, which plain ASCII does not have.
    bool sawMultiByte() const { return sawMultiByte_; }
    // The bytes shown so far, and where the first fault was, counted across pieces.
    void advance(std::size_t n) { offset_ += n; }
    std::uint64_t faultAt() const { return faultAt_; }

  private:
    std::size_t fail(std::size_t at);
    std::size_t continueAt(const char* p, std::size_t at, std::size_t n);

    std::uint64_t offset_ = 0;
    std::uint64_t start_ = 0; // where the sequence being checked began
    std::uint64_t faultAt_ = 0;
    unsigned need_ = 0;       // continuation bytes still due
    unsigned char lo_ = 0x80; // the range of the next one
    unsigned char hi_ = 0xBF;
    bool valid_ = true;
    bool sawMultiByte_ = false;
};

// Turns UTF-16 bytes into UTF-8, piece by piece; an unpaired surrogate, and an odd byte
// at the end, become U+FFFD. A U+0000 ends the text.
class Utf16Decoder {
  public:
    explicit Utf16Decoder(bool bigEndian) : bigEndian_(bigEndian) {}
    // Appends the piece's characters to out. Returns false at a NUL, after which
    // nothing more may be fed.
    bool feed(const char* p, std::size_t n, std::string& out);
    void finish(std::string& out);
    // Where the NUL's first byte is, counted from the first byte fed.
    std::uint64_t nulAt() const { return nulAt_; }

  private:
    void unit(char16_t u, std::string& out);

    bool bigEndian_;
    std::uint64_t fed_ = 0;
    std::uint64_t nulAt_ = 0;
    bool haveByte_ = false;
    unsigned char byte_ = 0;
    char16_t high_ = 0; // a high surrogate waiting for its pair
};

} // namespace report

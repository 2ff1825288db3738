#pragma once
// The stored form of line text, and the one reader that walks it.
//
// A line's text is a byte sequence in a text block:
//   00h        short end: the text ends; the bytes after it up to the end mark or link still
//              belong to the line and may be written again
//   01h        end mark: the text ends; the three bytes after it are spare and belong to the line
//   02h b o o  continuation link: the text goes on in text block b (low four bits) at offset o
//              (low byte first); the four bytes take the place of an end mark and its spares
//   03h x      one character whose own value would read as structure: x is the character for
//              80h-FFh, the character + 4 for 00h-03h (so x is never 00h-02h)
//   80h        nothing (fills a byte an escaped character did not fit in)
//   81h-FFh    a run of (value - 80h) blanks
//   other      one character, itself
// Everything that walks stored text (fetch, display, find, save, print) uses StoredTextReader;
// everything that writes it, StoredTextWriter.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace talvek {

namespace stored {
inline constexpr std::uint8_t short_end = 0x00;
inline constexpr std::uint8_t end_mark = 0x01;
inline constexpr std::uint8_t link = 0x02;
inline constexpr std::uint8_t escape = 0x03;
inline constexpr std::uint8_t nothing = 0x80;
inline constexpr std::uint8_t run_base = 0x80;
inline constexpr int longest_run = 127;
inline constexpr int terminator_bytes = 4;  // an end mark and its spares, or a link
inline constexpr std::uint8_t blank = 0x20;
}  // namespace stored

// The byte of a run of 2 to 127 blanks.
constexpr std::uint8_t run_byte(int blanks) { return static_cast<std::uint8_t>(stored::run_base + blanks); }

// The fixed length of a raw record, and of the longest line of text.
inline constexpr int raw_record_length = 72;
inline constexpr int longest_text_line = 1024;
// The most bytes the encoding of one line can take (every character escaped), without its end.
inline constexpr int longest_encoding = 2 * longest_text_line;

// Whether a character needs the escape byte before it.
constexpr bool needs_escape(std::uint8_t character) {
    return character >= 0x80 || character <= stored::escape;
}
constexpr std::uint8_t escaped_byte(std::uint8_t character) {
    return character >= 0x80 ? character : static_cast<std::uint8_t>(character + 4);
}
constexpr std::uint8_t unescaped_character(std::uint8_t byte) {
    return byte >= 0x80 ? byte : static_cast<std::uint8_t>(byte - 4);
}
// Bytes taken by the unit that starts with this byte.
constexpr int unit_length(std::uint8_t first_byte) { return first_byte == stored::escape ? 2 : 1; }
// Bytes that end a piece of old text space: an end mark or a link. Neither ever occurs inside
// the written part of a piece (characters, runs, escapes, short ends).
constexpr bool is_terminator(std::uint8_t byte) { return byte == stored::end_mark || byte == stored::link; }

// Copies a few bytes in pieces that overlap rather than by a call or a byte loop: most
// stretches of stored text are a word or two.
inline void copy_short(std::uint8_t* to, const std::uint8_t* from, std::size_t count) {
    if (count >= 8) {
        for (std::size_t i = 0; i + 8 < count; i += 8) std::memcpy(to + i, from + i, 8);
        std::memcpy(to + count - 8, from + count - 8, 8);
    } else if (count >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + count - 4, from + count - 4, 4);
    } else if (count > 0) {
        to[0] = from[0];
        to[count / 2] = from[count / 2];
        to[count - 1] = from[count - 1];
    }
}

namespace stored {
// Ends a line's text at `at` with an end mark and its three spare bytes.
inline void write_end_mark(std::uint8_t* at) {
    at[0] = end_mark;
    at[1] = at[2] = at[3] = 0;
}
// Puts a continuation link at `at`: the text goes on in `block` at `offset`.
inline void write_link(std::uint8_t* at, std::uint8_t block, std::uint32_t offset) {
    at[0] = link;
    at[1] = block;
    at[2] = static_cast<std::uint8_t>(offset & 0xFF);
    at[3] = static_cast<std::uint8_t>(offset >> 8);
}
}  // namespace stored

// The characters without their trailing blanks.
std::span<const std::uint8_t> without_trailing_blanks(std::span<const std::uint8_t> characters);

// Writes a line's characters in their stored form as they come: the one encoder behind
// encode_text, the line builder and its short lines (short_line); the ends and links of a text
// are written by write_end_mark and write_link. Blanks are held back until a character follows
// them, so trailing blanks are never written. A single blank is the blank character; two or
// more are run bytes of at most 127 blanks each. The destination needs 2 bytes a character.
// (A pointer rather than a span: the line builder keeps the writer in registers.)
class StoredTextWriter {
public:
    StoredTextWriter() = default;
    explicit StoredTextWriter(std::uint8_t* out) : start_(out), out_(out) {}

    void blanks(std::size_t count) { pending_ += count; }
    void character(std::uint8_t c) {
        if (pending_ != 0) write_blanks();
        if (needs_escape(c)) {
            *out_++ = stored::escape;
            *out_++ = escaped_byte(c);
        } else {
            *out_++ = c;
        }
    }
    // `count` (at least 1) characters stored as they are: none needs an escape, and their
    // blanks are single ones, none at either end.
    void as_they_are(const std::uint8_t* from, std::size_t count) {
        if (pending_ != 0) write_blanks();
        copy_short(out_, from, count);
        out_ += count;
    }
    // A whole short line straight from the bytes it was read from: `blanks` leading blanks (0, or
    // 2 to 127: one run byte) and `count` characters stored as they are, at most 31 bytes in all,
    // read from `text`. Written as two vectors, without branches on the line's shape, so the 32
    // bytes at the destination must be writable (those past the line keep their values), and the
    // 32 bytes from `text` - 1 (when there are blanks) or `text` readable. Returns the length of
    // the stored form: 0 for a line of no characters, which stores nothing.
    static std::size_t short_line(std::uint8_t* to, const std::uint8_t* text, int blanks, std::size_t count) {
        const int run = blanks > 0 ? 1 : 0;
        const std::size_t length = count > 0 ? static_cast<std::size_t>(run) + count : 0;
        const std::uint8_t* const from = text - run;
#if defined(__SSE2__)
        const __m128i first_byte = _mm_cvtsi32_si128(run != 0 ? 0xFF : 0);
        const __m128i run_of_blanks = _mm_set1_epi8(static_cast<char>(run_byte(blanks)));
        const __m128i text_low = _mm_or_si128(
            _mm_andnot_si128(first_byte, _mm_loadu_si128(reinterpret_cast<const __m128i*>(from))),
            _mm_and_si128(first_byte, run_of_blanks));
        const __m128i text_high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
        const __m128i kept = _mm_set1_epi8(static_cast<char>(length));
        const __m128i place = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const auto merge = [](__m128i bytes, __m128i old, __m128i take) {
            return _mm_or_si128(_mm_and_si128(take, bytes), _mm_andnot_si128(take, old));
        };
        auto* const to_low = reinterpret_cast<__m128i*>(to);
        auto* const to_high = reinterpret_cast<__m128i*>(to + 16);
        _mm_storeu_si128(to_low, merge(text_low, _mm_loadu_si128(to_low), _mm_cmplt_epi8(place, kept)));
        _mm_storeu_si128(to_high, merge(text_high, _mm_loadu_si128(to_high),
                                        _mm_cmplt_epi8(_mm_add_epi8(place, _mm_set1_epi8(16)), kept)));
#else
        if (length > 0) {
            if (run != 0) to[0] = run_byte(blanks);
            copy_short(to + run, from + run, count);
        }
#endif
        return length;
    }

    // Bytes written so far, without the blanks held back.
    std::size_t length() const { return static_cast<std::size_t>(out_ - start_); }
    bool holds_blanks() const { return pending_ != 0; }

private:
    void write_blanks() {
        for (; pending_ > static_cast<std::size_t>(stored::longest_run); pending_ -= stored::longest_run)
            *out_++ = static_cast<std::uint8_t>(stored::run_base + stored::longest_run);
        *out_++ = pending_ == 1 ? stored::blank : static_cast<std::uint8_t>(stored::run_base + pending_);
        pending_ = 0;
    }

    std::uint8_t* start_ = nullptr;
    std::uint8_t* out_ = nullptr;
    std::size_t pending_ = 0;
};

// Encodes characters into `out`, which must hold 2 x characters.size() bytes; returns the
// bytes written. Trailing blanks are not written.
std::size_t encode_text(std::span<const std::uint8_t> characters, std::span<std::uint8_t> out);

// One unit of stored text: a character, or a run of `blanks` blanks (1 to 127).
struct StoredUnit {
    std::uint8_t character = stored::blank;
    std::uint8_t blanks = 0;  // 0: a character
    bool is_run() const { return blanks != 0; }
    int columns() const { return blanks != 0 ? blanks : 1; }
};

// The text blocks by number (1-15); number 0 holds no block. The store writes through the
// first; everything that reads stored text reads through the second.
using TextBlocks = std::array<std::span<std::uint8_t>, 16>;
using ReadOnlyTextBlocks = std::array<std::span<const std::uint8_t>, 16>;

ReadOnlyTextBlocks read_only(const TextBlocks& blocks);

namespace stored {

// More links than a line of the longest encoding could ever need: a chain this long loops.
inline constexpr int most_links = 2 * longest_encoding;

// Whether a stored byte is a character that stands for itself (04h-7Fh).
constexpr bool stands_for_itself(std::uint8_t byte) { return byte > escape && byte < run_base; }
// Whether a stored byte ends the text where it stands: a short end or an end mark.
constexpr bool ends_text(std::uint8_t byte) { return byte <= end_mark; }

// The end of the stretch of bytes that stand for themselves starting at `at`. Sixteen bytes at a
// time where the processor compares them so (as signed bytes, 80h-FFh are negative: one compare
// below 04h finds every byte that ends a stretch); then eight at a time, flagging a byte with its
// high bit set or one below 04h (the subtraction borrows only out of such a byte, so the lowest
// flag is the first byte that ends the stretch).
inline std::size_t plain_stretch_end(std::span<const std::uint8_t> bytes, std::size_t at) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    const std::size_t size = bytes.size();
    const std::uint8_t* data = bytes.data();
#if defined(__SSE2__)
    const __m128i first_character = _mm_set1_epi8(static_cast<char>(escape + 1));
    while (at + 16 <= size) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(sixteen, first_character)));
        if (ends != 0) return at + static_cast<std::size_t>(std::countr_zero(ends));
        at += 16;
    }
#endif
    while (at + 8 <= size) {
        std::uint64_t word;
        std::memcpy(&word, data + at, 8);
        const std::uint64_t flags = (word | ((word - 4 * ones) & ~word)) & highs;
        if (flags != 0) {
            if constexpr (std::endian::native == std::endian::little) {
                return at + static_cast<std::size_t>(std::countr_zero(flags) / 8);
            } else {
                return at + static_cast<std::size_t>(std::countl_zero(flags) / 8);
            }
        }
        at += 8;
    }
    while (at < size && stands_for_itself(data[at])) ++at;
    return at;
}

}  // namespace stored

// Reads one line's stored text, following continuation links, in either of two ways over the
// same decoding: unit by unit (next), or in bulk (walk), handing each stretch of characters
// stored as they are over in one piece, which is what makes walking the whole text fast. In raw
// form it yields the record's bytes as characters, unencoded. It never reads outside a taken
// block: a link to a block that is not taken, text running off a block's end and a chain that
// loops end the text. The blocks must outlive the reader.
class StoredTextReader {
public:
    StoredTextReader() = default;  // an empty line
    StoredTextReader(const ReadOnlyTextBlocks& blocks, std::uint8_t block, std::uint16_t offset);
    static StoredTextReader raw(std::span<const std::uint8_t> record);

    bool next(StoredUnit& unit) {
        if (!raw_) return decode(unit);
        if (position_ >= bytes_.size()) return false;
        unit = {bytes_[position_++], 0};
        return true;
    }

    // Hands the rest of the text to the sink:
    //   sink.characters(const std::uint8_t* from, std::size_t count)  characters as they are
    //   sink.character(std::uint8_t c)                                one character
    //   sink.blanks(int n)                                            a run of n blanks (1 to 127)
    //   sink.full() -> bool                                           stops the walk early when true
    // The units, in order, are exactly those next() would yield.
    template <class Sink>
    void walk(Sink& sink) {
        if (raw_) {
            if (position_ < bytes_.size() && !sink.full())
                sink.characters(bytes_.data() + position_, bytes_.size() - position_);
            position_ = bytes_.size();
            return;
        }
        StoredUnit unit;
        while (!sink.full()) {
            const std::size_t stretch_end = stored::plain_stretch_end(bytes_, position_);
            if (stretch_end != position_) {
                sink.characters(bytes_.data() + position_, stretch_end - position_);
                position_ = stretch_end;
                continue;
            }
            if (!decode(unit)) return;
            if (unit.is_run()) sink.blanks(unit.blanks);
            else sink.character(unit.character);
        }
    }

    // Continuation links followed so far.
    int links_followed() const { return links_; }
    // Whether the text ended cleanly (a short end, end mark or link to block 0), as opposed to
    // running off a block or into a block that is not taken. Meaningful once the text has ended.
    bool ended_cleanly() const { return clean_; }

private:
    // The next unit of stored text: the one decoder of the stored form.
    bool decode(StoredUnit& unit);

    const ReadOnlyTextBlocks* blocks_ = nullptr;
    std::span<const std::uint8_t> bytes_{};
    std::size_t position_ = 0;
    bool raw_ = false;
    bool clean_ = true;
    int links_ = 0;
};

// Inline: the walks of the whole text call it for every run and every line end.
inline bool StoredTextReader::decode(StoredUnit& unit) {
    while (position_ < bytes_.size()) {
        const std::uint8_t byte = bytes_[position_];
        if (byte <= stored::end_mark) break;
        if (byte == stored::link) {
            if (position_ + 3 >= bytes_.size()) {
                clean_ = false;
                break;
            }
            const std::uint8_t block = bytes_[position_ + 1] & 0x0F;
            const auto offset = static_cast<std::uint16_t>(bytes_[position_ + 2] | bytes_[position_ + 3] << 8);
            if (block == 0) break;
            if (blocks_ == nullptr || (*blocks_)[block].empty() || links_ >= stored::most_links) {
                clean_ = false;
                break;
            }
            bytes_ = (*blocks_)[block];
            position_ = offset;
            ++links_;
            continue;
        }
        if (byte == stored::escape) {
            if (position_ + 1 >= bytes_.size()) {
                clean_ = false;
                break;
            }
            unit = {unescaped_character(bytes_[position_ + 1]), 0};
            position_ += 2;
            return true;
        }
        ++position_;
        if (byte == stored::nothing) continue;
        if (byte > stored::run_base) {
            unit = {stored::blank, static_cast<std::uint8_t>(byte - stored::run_base)};
            return true;
        }
        unit = {byte, 0};
        return true;
    }
    if (position_ >= bytes_.size() && !bytes_.empty()) clean_ = false;
    bytes_ = {};
    return false;
}

}  // namespace talvek

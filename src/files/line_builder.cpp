#include "files/line_builder.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/messages.hpp"
#include "editor/editor.hpp"
#include "files/text_encoding.hpp"
#include "text/stored_form.hpp"
#include "text/tab_stops.hpp"
#include "text/text_bytes.hpp"

namespace talvek {
namespace {

constexpr int raw_record_length = 72;

// What a byte means to the text form of the builder.
// Ordered so that the two kinds a line is mostly made of come first.
enum class ByteKind : std::uint8_t { character, blank, tab, line_end, control, high };

constexpr std::array<ByteKind, 256> byte_kinds = [] {
    std::array<ByteKind, 256> kinds{};
    kinds.fill(ByteKind::character);
    for (int b = 0x00; b <= 0x08; ++b) kinds[static_cast<std::size_t>(b)] = ByteKind::control;
    kinds[' '] = ByteKind::blank;
    kinds['\t'] = ByteKind::tab;
    kinds[carriage_return] = ByteKind::line_end;
    kinds[line_feed] = ByteKind::line_end;
    for (int b = 0x80; b <= 0xFF; ++b) kinds[static_cast<std::size_t>(b)] = ByteKind::high;
    return kinds;
}();

// The bulk of any text is runs of ordinary characters (0Eh-7Fh) with single blanks between
// them: such a run is stored as it is, so it is found a vector at a time and copied whole.
// Tab, line ends, control bytes and VT, FF (all below 0Eh), characters from 80h up and a blank
// beside another blank end the run; the byte-wise path takes them.
constexpr std::uint8_t first_ordinary = 0x0E;

constexpr bool ends_plain_run(const std::uint8_t* at, std::size_t i, std::size_t count) {
    const std::uint8_t b = at[i];
    return b < first_ordinary || b >= 0x80 || (b == ' ' && i + 1 < count && at[i + 1] == ' ');
}

// The length of the run at `at` (at most `count` bytes) that is stored as it is: up to the
// first byte that ends it, or the first of two blanks.
std::size_t plain_run_length(const std::uint8_t* at, std::size_t count) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i ordinary = _mm_set1_epi8(static_cast<char>(first_ordinary));
    const __m128i blank = _mm_set1_epi8(' ');
    unsigned blank_before = 0;  // the last byte of the previous vector was a blank
    for (; count - i >= 16; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i));
        // A signed compare: bytes from 80h up are negative, so they are "below 0Eh" too.
        const auto special = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, ordinary)));
        const auto blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, blank)));
        if (blank_before & blanks) return i - 1;
        if (const unsigned stops = special | (blanks & (blanks >> 1))) return i + static_cast<unsigned>(std::countr_zero(stops));
        blank_before = blanks >> 15;
    }
    if (blank_before && i < count && at[i] == ' ') return i - 1;
#endif
    while (i < count && !ends_plain_run(at, i, count)) ++i;
    return i;
}

// Text: each line is written in its stored form as it is read, straight to the line store's fill
// point when there is room for the longest encoding, otherwise into a buffer of its own that the
// store then places. The line holds its first `max_length` columns; what lies past them is only
// counted. Blanks are held back until a character follows, which drops the trailing blanks.
// Reading UTF-8, each sequence of bytes from 80h up is one character, decoded where it is met;
// a sequence that is not UTF-8 of a code page 437 character stops the build.
template <HighBytes high_bytes>
class TextBuilder {
    static constexpr bool utf8 = high_bytes == HighBytes::utf8;

public:
    TextBuilder(Editor& editor, std::uint8_t origin)
        : editor_(editor), origin_(origin),
          max_length_(std::clamp(editor.file.max_line_length, 1, longest_text_line)) {}

    BuildStop feed(std::span<const std::uint8_t> bytes) {
        const std::uint8_t* at = bytes.data();
        const std::uint8_t* const end = at + bytes.size();
        const std::int64_t max = max_length_;
        // Kept in locals in the loop: stores through the writer could otherwise alias the members.
        std::int64_t column = column_;
        bool at_line_start = at_line_start_;
        bool after_cr = after_cr_;
        StoredTextWriter text = text_;
        const auto keep = [&] {
            column_ = column;
            at_line_start_ = at_line_start;
            after_cr_ = after_cr;
            text_ = text;
        };
        while (at != end) {
            if (at_line_start) {
                at = skip_at_line_start(at, end, after_cr);
                if (at == end) break;
                if (const std::uint8_t* const after = store_short_lines(at, end, after_cr); after != at) {
                    at = after;
                    continue;
                }
                at_line_start = false;
                text = start_line();
            }
            if (column < max) {
                column += write_kept_columns(text, at, at + std::min<std::int64_t>(end - at, max - column));
            } else {
                at = skip_past_limit(at, end, column);
            }
            if (at == end) break;
            switch (byte_kinds[*at++]) {
            case ByteKind::character:
            case ByteKind::blank:
                ++column;  // past the maximum line length: counted, not kept
                break;
            case ByteKind::high:
                if constexpr (utf8) {
                    const std::uint8_t* sequence = at - 1;
                    const std::uint8_t code = decode_utf8_character(sequence, end);
                    if (code == 0) {
                        keep();
                        return BuildStop::not_utf8;
                    }
                    at = sequence;
                    if (column < max) text.character(code);
                    met_utf8_characters_ = true;
                }
                ++column;  // as a code page 437 byte: past the maximum line length, only counted
                break;
            case ByteKind::tab: {
                const std::int64_t stop = next_tab_stop(column);
                if (column < max) text.blanks(static_cast<std::size_t>(std::min(stop, max) - column));
                column = stop;
                break;
            }
            case ByteKind::line_end: {
                after_cr = at[-1] == carriage_return;
                keep();
                const BuildStop stop = end_line();
                if (stop != BuildStop::complete) return stop;
                column = 0;
                at_line_start = true;
                break;
            }
            case ByteKind::control:
                keep();
                return BuildStop::control_bytes;
            }
        }
        keep();
        return BuildStop::complete;
    }

    BuildStop finish() { return at_line_start_ ? BuildStop::complete : end_line(); }
    bool met_utf8_characters() const { return met_utf8_characters_; }

private:
    // At a line start Ctrl-Z is skipped, as many as come, and so is the LF that completes a CR LF
    // line end. Any other LF ends an empty line: a file whose lines end with LF alone keeps its
    // empty lines (skipping every LF at a line start would drop them, and a save would lose them).
    static const std::uint8_t* skip_at_line_start(const std::uint8_t* at, const std::uint8_t* const end,
                                                  bool& after_cr) {
        while (at != end) {
            if (*at == ctrl_z) {
                ++at;
            } else if (*at == line_feed && after_cr) {
                after_cr = false;
                ++at;
            } else {
                break;
            }
        }
        return at;
    }

    // Characters and blanks from `at` up to `limit` or the first byte of another kind; returns
    // the columns they take, `at` left on the byte that stopped them. Reading UTF-8, a byte from
    // 80h up stops them too: its sequence may take more bytes than columns.
    static std::int64_t write_kept_columns(StoredTextWriter& text, const std::uint8_t*& at,
                                           const std::uint8_t* const limit) {
        const std::uint8_t* const from = at;
        while (at != limit) {
            if (*at == ' ') {  // blanks join the run held back
                text.blanks(1);
                ++at;
                continue;
            }
            std::size_t run = plain_run_length(at, static_cast<std::size_t>(limit - at));
            if (run > 0) {
                // A blank at the end of the run may start a run or be a trailing blank.
                if (at[run - 1] == ' ') --run;
                text.as_they_are(at, run);
                at += run;
                continue;
            }
            const std::uint8_t b = *at;
            const ByteKind kind = byte_kinds[b];
            if (kind != ByteKind::character && (utf8 || kind != ByteKind::high)) break;
            text.character(b);
            ++at;
        }
        return at - from;
    }

    // Past the maximum line length bytes are only counted, up to the next tab, line end or
    // control byte; reading UTF-8, up to the next byte from 80h up as well, which must be decoded.
    static const std::uint8_t* skip_past_limit(const std::uint8_t* at, const std::uint8_t* const end,
                                               std::int64_t& column) {
        const std::uint8_t* const from = at;
        if constexpr (utf8) {
            while (at != end && *at >= first_ordinary && *at < 0x80) ++at;
        } else {
            while (at != end && *at >= first_ordinary) ++at;
        }
        column += at - from;
        return at;
    }

    // A short line of characters 0Eh-7Fh, blanks and tabs, its line end at `line_end` (below 64)
    // and `tabs` and `blanks` the masks of its bytes: its stored form written to `out`, which
    // takes 80 bytes (the characters between tabs and blanks are copied 16 bytes at a time, read
    // from up to 80 bytes from `at`). Returns its columns (trailing blanks counted, as the
    // byte-wise path counts them), or -1 when its blanks would need more than one run byte.
    // With `highs`, the mask of the bytes from 80h up, those are stored escaped: each byte, or
    // reading UTF-8 each sequence (-1 when one is not UTF-8 of a code page 437 character).
    template <bool with_highs = false>
    static std::int64_t compose_short_line(const std::uint8_t* at, int line_end, std::uint64_t tabs,
                                           std::uint64_t blanks, std::uint8_t* out, std::size_t& length,
                                           std::uint64_t highs = 0) {
        // A blank between two characters is stored as itself: only tabs and the other blanks
        // (in runs, beside a tab, trailing) break the copying, and characters from 80h up.
        const std::uint64_t line = (std::uint64_t{1} << line_end) - 1;
        const std::uint64_t beside = blanks << 1 | blanks >> 1 | tabs << 1 | tabs >> 1 | ~line >> 1;
        std::uint64_t breaks = (tabs | (blanks & beside) | highs) & line;
        std::uint8_t* const start = out;
        // Leading tabs, the commonest start, are taken at once (the byte at the line end is none).
        int position = std::countr_zero(~tabs);
        std::int64_t column = std::int64_t{position} * tab_width;
        int pending = position * tab_width;  // blanks held back until a character follows
        breaks &= ~std::uint64_t{0} << position;
        for (;;) {
            const int next = breaks != 0 ? std::countr_zero(breaks) : line_end;
            if (next > position) {
                if (pending != 0) {
                    if (pending > stored::longest_run) return -1;
                    *out++ = pending == 1 ? stored::blank : run_byte(pending);
                    pending = 0;
                }
                const int count = next - position;
                for (int copied = 0; copied < count; copied += 16) std::memcpy(out + copied, at + position + copied, 16);
                out += count;
                column += count;
                position = next;
            }
            if (position == line_end) break;
            if (with_highs && (highs >> position & 1) != 0) {
                if (pending != 0) {
                    if (pending > stored::longest_run) return -1;
                    *out++ = pending == 1 ? stored::blank : run_byte(pending);
                    pending = 0;
                }
                std::uint8_t code = at[position];
                int taken = 1;
                if constexpr (utf8) {
                    const std::uint8_t* sequence = at + position;
                    code = decode_utf8_character(sequence, at + line_end);
                    if (code == 0) return -1;
                    taken = static_cast<int>(sequence - (at + position));
                }
                *out++ = stored::escape;
                *out++ = escaped_byte(code);
                ++column;
                position += taken;
                breaks &= ~std::uint64_t{0} << position;
                continue;
            }
            // A run of tabs, or of blanks, taken whole.
            std::int64_t stop;
            int count;
            if ((tabs >> position & 1) != 0) {
                count = std::countr_zero(~(tabs >> position));
                stop = (column / tab_width + count) * tab_width;
            } else {
                count = std::countr_zero(~(blanks >> position));
                stop = column + count;
            }
            pending += static_cast<int>(stop - column);
            column = stop;
            position += count;
            breaks &= ~std::uint64_t{0} << position;
        }
        length = static_cast<std::size_t>(out - start);
        return column;
    }

    // The bit masks of the next 64 bytes of a short line, one bit a byte. `special` holds the bytes
    // below 0Eh and, a signed compare, those from 80h up. The second 32 bytes are looked at only
    // when the line goes on past the first 32 (`special` has no byte but tabs in them).
    struct ShortLineMasks {
        std::uint64_t special = 0, tabs = 0, blanks = 0, line_ends = 0;
        bool second_half = false;  // the second 32 bytes are in them
    };
    static void add_half_masks(ShortLineMasks& m, const std::uint8_t* at, int half) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 32 * half));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 32 * half + 16));
        const auto mask = [&](auto compare) {
            const std::uint64_t bits = static_cast<std::uint32_t>(_mm_movemask_epi8(compare(low))) |
                                       static_cast<std::uint32_t>(_mm_movemask_epi8(compare(high))) << 16;
            return bits << (32 * half);
        };
        const __m128i ordinary = _mm_set1_epi8(static_cast<char>(first_ordinary));
        m.special |= mask([&](__m128i x) { return _mm_cmplt_epi8(x, ordinary); });
        m.tabs |= mask([](__m128i x) { return _mm_cmpeq_epi8(x, _mm_set1_epi8('\t')); });
        m.blanks |= mask([](__m128i x) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(' ')); });
        m.line_ends |= mask([](__m128i x) {
            return _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\n')));
        });
        m.second_half = half == 1;
    }
    static ShortLineMasks short_line_masks(const std::uint8_t* at) {
        ShortLineMasks m;
        add_half_masks(m, at, 0);
        if ((m.special & ~m.tabs) == 0) add_half_masks(m, at, 1);
        return m;
    }
    // The bytes from 80h up among 32, their sign bits.
    static std::uint64_t half_highs(const std::uint8_t* at, int half) {
        const auto low = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 32 * half))));
        const auto high = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 32 * half + 16))));
        return std::uint64_t{low | high << 16} << (32 * half);
    }

    // A short line that holds bytes from 80h up, `m` the masks found so far: the second 32 bytes
    // looked at too when the line goes on past the first 32, its characters from 80h up escaped.
    // Its stored form goes to `out` (80 bytes); returns its columns, or -1 when it is not such a
    // line or would not fit.
    static std::int64_t compose_line_with_highs(const std::uint8_t* at, ShortLineMasks m, std::uint8_t* out,
                                                std::size_t& length, int& line_end) {
        constexpr std::uint64_t first_half = 0xFFFF'FFFF;
        std::uint64_t highs = half_highs(at, 0);
        if (m.second_half || (m.special & ~m.tabs & ~highs & first_half) == 0) {
            if (!m.second_half) add_half_masks(m, at, 1);
            highs |= half_highs(at, 1);
        }
        const std::uint64_t stops = m.special & ~m.tabs & ~highs;
        if (stops == 0) return -1;
        line_end = std::countr_zero(stops);
        if ((m.line_ends >> line_end & 1) == 0) return -1;
        const std::uint64_t line_highs = highs & ((std::uint64_t{1} << line_end) - 1);
        // Each escaped character takes two bytes: the stored line must fit the appender's room.
        // A UTF-8 sequence has at least two bytes, so its stored form is never longer than it.
        if (!utf8 && line_end + std::popcount(line_highs) > 64) return -1;
        return compose_short_line<true>(at, line_end, m.tabs, m.blanks, out, length, line_highs);
    }

    // A composed line (at most 64 bytes) to the fill point, 16 bytes at a time, the last 16
    // overlapping the others: no byte past it is written.
    static void copy_composed(std::uint8_t* to, const std::uint8_t* from, std::size_t length) {
        if (length < 16) {
            copy_short(to, from, length);
            return;
        }
        for (std::size_t i = 0; i + 16 < length; i += 16) std::memcpy(to + i, from + i, 16);
        std::memcpy(to + length - 16, from + length - 16, 16);
    }

    // Most lines of a source text are short: tabs, characters of 0Eh-7Fh and blanks, CR or LF,
    // all in the next 64 bytes. Such lines, one after another from the line start `at`, are
    // stored here straight from the vectors of their bytes, while the store has room for them
    // without taking a block: the commonest shape (up to 15 leading tabs, then characters with
    // single blanks, in 32 bytes) built without branches, any other composed run by run.
    // Returns where the first line of another kind starts (`at` itself when there is none
    // before it); the byte-wise path reads that one.
    const std::uint8_t* store_short_lines(const std::uint8_t* at, const std::uint8_t* const end, bool& after_cr) {
#if defined(__SSE2__)
        // A line is found in the first 64 bytes; its text is copied from up to 80.
        constexpr int window = 64;
        LineStore& store = editor_.store;
        LineAppender append = store.start_appending(window);
        // Kept in locals in the loop: stores through the appender could otherwise alias them.
        const std::int64_t max = max_length_;
        bool cr = after_cr;
        bool met_high = false;
        int longest = 0;
        while (append.has_room() && end - at >= window + 16) {
            // The masks of the first 32 bytes; of the next 32 too when the line goes on past them.
            const ShortLineMasks masks = short_line_masks(at);
            const std::uint64_t tabs = masks.tabs;
            const std::uint64_t blanks = masks.blanks;
            // The line ends at the first byte below 0Eh that is not a tab: it must be CR or LF.
            const std::uint64_t stops = masks.special & ~tabs;
            if (stops == 0) break;
            int line_end = std::countr_zero(stops);
            std::uint8_t* const to = append.fill_point();
            std::size_t length;
            std::int64_t columns;
            if ((masks.line_ends >> line_end & 1) == 0) {
                // Not a line of plain characters: one with characters from 80h up is composed here too.
                if (at[line_end] < 0x80) break;
                std::array<std::uint8_t, window + 16> composed;  // written before it is read
                columns = compose_line_with_highs(at, masks, composed.data(), length, line_end);
                if (columns < 0 || columns > max) break;
                copy_composed(to, composed.data(), length);
                met_high = true;
            } else {
                const int leading_tabs = std::countr_zero(~tabs);
                const int characters = line_end - leading_tabs;
                // The branch-free shape: blanks must be single ones, not two together, not right
                // after the tabs' blanks (the byte there is the line end when there are no
                // characters), not trailing (before the line end; a tab or nothing when there are
                // no characters); no tab follows the characters, and the tabs' blanks fit in one
                // run byte.
                const std::uint64_t body = ((std::uint64_t{1} << characters) - 1) << leading_tabs;
                const std::uint64_t doubled = blanks & (blanks >> 1) & body;
                const std::uint64_t after_run = leading_tabs > 0 ? blanks >> leading_tabs & 1 : 0;
                const std::uint64_t trailing = (blanks << 1) >> line_end & 1;
                const bool simple =
                    line_end < 32 && leading_tabs <= 15 && (doubled | after_run | trailing | (tabs & body)) == 0;
                if (simple) {
                    columns = std::int64_t{leading_tabs} * tab_width + characters;
                    if (columns > max) break;
                    length = StoredTextWriter::short_line(to, at + leading_tabs, leading_tabs * tab_width,
                                                          static_cast<std::size_t>(characters));
                } else {
                    std::array<std::uint8_t, window + 16> composed;  // written before it is read
                    columns = compose_short_line(at, line_end, tabs, blanks, composed.data(), length);
                    if (columns < 0 || columns > max) break;
                    copy_composed(to, composed.data(), length);
                }
            }
            append.add(length, origin_);
            longest = std::max(longest, static_cast<int>(columns));
            cr = at[line_end] == carriage_return;
            at = skip_at_line_start(at + line_end + 1, end, cr);
        }
        store.finish_appending(append);
        store.raise_longest_line_length(longest);
        after_cr = cr;
        if constexpr (utf8) met_utf8_characters_ = met_utf8_characters_ || met_high;
#else
        (void)end;
        (void)after_cr;
#endif
        return at;
    }

    // A writer for the next line: at the fill point when the longest encoding fits there.
    StoredTextWriter start_line() {
        const std::span<std::uint8_t> space = editor_.store.fill_space();
        direct_ = space.size() >= 2 * static_cast<std::size_t>(max_length_) + stored::terminator_bytes;
        return StoredTextWriter(direct_ ? space.data() : encoded_.data());
    }

    BuildStop end_line() {
        const auto kept = static_cast<int>(std::min<std::int64_t>(column_, max_length_));
        LineStore& store = editor_.store;
        store.raise_longest_line_length(kept);
        if (column_ > max_length_ && editor_.file.truncated_lines < UINT16_MAX) ++editor_.file.truncated_lines;
        at_line_start_ = true;
        column_ = 0;
        const std::size_t length = text_.length();
        const StoreFailure failure = direct_ ? store.add_line_at_fill_point(length, origin_)
                                             : store.store_encoded_line(std::span(encoded_).first(length), origin_);
        return stop_for(failure);
    }

    static BuildStop stop_for(StoreFailure failure) {
        switch (failure) {
        case StoreFailure::none: return BuildStop::complete;
        case StoreFailure::table_full: return BuildStop::table_full;
        case StoreFailure::out_of_memory: return BuildStop::out_of_memory;
        }
        return BuildStop::out_of_memory;
    }

    Editor& editor_;
    std::uint8_t origin_;
    int max_length_;
    bool at_line_start_ = true;
    bool after_cr_ = false;      // the last line ended with CR: an LF right after it belongs to it
    bool direct_ = false;        // the line is being written at the store's fill point
    bool met_utf8_characters_ = false;  // reading UTF-8, a character from 80h up was read
    std::int64_t column_ = 0;    // columns read in the current line, however long it grows
    StoredTextWriter text_{};    // the current line's stored form
    std::array<std::uint8_t, longest_encoding> encoded_;  // a line that goes elsewhere
};

// Raw view: every byte, whatever its value, goes into 72-byte records.
class RawBuilder {
public:
    RawBuilder(Editor& editor, std::uint8_t origin) : editor_(editor), origin_(origin) {}

    BuildStop feed(std::span<const std::uint8_t> bytes) {
        while (!bytes.empty()) {
            const std::size_t take = std::min(bytes.size(), record_.size() - length_);
            std::copy_n(bytes.begin(), take, record_.begin() + static_cast<std::ptrdiff_t>(length_));
            length_ += take;
            bytes = bytes.subspan(take);
            if (length_ == record_.size()) {
                if (const BuildStop stop = store_record(); stop != BuildStop::complete) return stop;
            }
        }
        return BuildStop::complete;
    }

    BuildStop finish() {
        if (length_ == 0) return BuildStop::complete;
        const auto last = static_cast<int>(length_);
        const BuildStop stop = store_record();
        if (stop == BuildStop::complete) editor_.store.set_last_record_length(last);
        return stop;
    }

private:
    BuildStop store_record() {
        const auto bytes = std::span<const std::uint8_t>(record_).first(length_);
        length_ = 0;
        switch (editor_.store.store_raw_record(bytes, origin_)) {
        case StoreFailure::none: return BuildStop::complete;
        case StoreFailure::table_full: return BuildStop::table_full;
        case StoreFailure::out_of_memory: return BuildStop::out_of_memory;
        }
        return BuildStop::out_of_memory;
    }

    Editor& editor_;
    std::uint8_t origin_;
    std::size_t length_ = 0;
    std::array<std::uint8_t, raw_record_length> record_{};
};

// Feeds a source to one builder; `read` fills the loader's buffer and returns the bytes read,
// 0 at the end of the source, or nothing when reading failed.
template <class Builder, class Source>
BuildStop run_builder(Builder& builder, Source&& read_next) {
    for (;;) {
        const auto bytes = read_next();
        if (!bytes) return BuildStop::read_failed;
        if (bytes->empty()) return builder.finish();
        if (const BuildStop stop = builder.feed(*bytes); stop != BuildStop::complete) return stop;
    }
}

void leave_stop_message(Editor& editor, BuildStop stop, LoadForm form) {
    const bool opening = form == LoadForm::opening;
    switch (stop) {
    case BuildStop::complete:
        return;
    case BuildStop::control_bytes:
        // The opening load reads the file again as raw records: nothing to report.
        if (!opening) editor.file.pending_message = Message::control_byte;
        return;
    case BuildStop::table_full:
        editor.file.pending_message = opening ? Message::opening_line_limit : Message::adding_line_limit;
        return;
    case BuildStop::out_of_memory:
        editor.file.pending_message = opening ? Message::opening_memory_limit : Message::adding_memory_limit;
        return;
    case BuildStop::read_failed:
        editor.file.pending_message = Message::open_refused;
        return;
    case BuildStop::not_utf8:
        return;  // the caller reads the text again as code page 437 bytes
    }
}

template <HighBytes high_bytes, class Source>
TextBuild build_from(Editor& editor, std::uint8_t origin, LoadForm form, Source&& read_next) {
    LineStore& store = editor.store;
    store.set_last_record_length(raw_record_length);
    const std::uint16_t entries_before = store.entry_count();
    BuildStop stop;
    bool met_utf8_characters = false;
    if (editor.store.raw_view()) {
        RawBuilder builder(editor, origin);
        stop = run_builder(builder, read_next);
    } else {
        TextBuilder<high_bytes> builder(editor, origin);
        stop = run_builder(builder, read_next);
        met_utf8_characters = builder.met_utf8_characters();
        if (stop == BuildStop::control_bytes && form == LoadForm::opening) editor.store.set_raw_view(true);
    }
    editor.load.lines_added = static_cast<std::uint16_t>(store.entry_count() - entries_before);
    const bool keep_lines =
        stop == BuildStop::complete ||
        (form == LoadForm::opening && (stop == BuildStop::table_full || stop == BuildStop::out_of_memory));
    if (keep_lines) store.add_lines(editor.load.lines_added);
    leave_stop_message(editor, stop, form);
    return {stop, met_utf8_characters};
}

}  // namespace

BuildStop build_lines(Editor& editor, std::span<const std::uint8_t> bytes, std::uint8_t origin, LoadForm form) {
    return build_lines(editor, bytes, origin, form, HighBytes::code_page).stop;
}

TextBuild build_lines(Editor& editor, std::span<const std::uint8_t> bytes, std::uint8_t origin, LoadForm form,
                      HighBytes high_bytes) {
    bool given = false;
    const auto read_next = [&]() -> std::optional<std::span<const std::uint8_t>> {
        if (given) return std::span<const std::uint8_t>{};
        given = true;
        return bytes;
    };
    if (high_bytes == HighBytes::utf8) return build_from<HighBytes::utf8>(editor, origin, form, read_next);
    return build_from<HighBytes::code_page>(editor, origin, form, read_next);
}

}  // namespace talvek

#include "files/source_text.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "settings/settings_record.hpp"
#include "text/tab_stops.hpp"
#include "text/text_bytes.hpp"

namespace talvek {
namespace {

// The first CR or LF at or after `at`, or `end`.
const std::uint8_t* find_line_end(const std::uint8_t* at, const std::uint8_t* end) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8(static_cast<char>(carriage_return));
    const __m128i lf = _mm_set1_epi8(static_cast<char>(line_feed));
    while (end - at >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const int found = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (found != 0) return at + std::countr_zero(static_cast<unsigned>(found));
        at += 16;
    }
#endif
    while (at != end && *at != carriage_return && *at != line_feed) ++at;
    return at;
}

// The columns a line's bytes take, tabs to stops every 8 columns, counted no further than
// `limit`; in UTF-8 the bytes that continue a character take none.
std::int64_t columns_of(const std::uint8_t* from, const std::uint8_t* to, std::int64_t limit, bool utf8) {
    std::int64_t column = 0;
    for (; from != to && column <= limit; ++from) {
        if (*from == tab)
            column = next_tab_stop(column);
        else if (!utf8 || (*from & 0xC0) != 0x80)
            ++column;
    }
    return column;
}

// The file's first line end, as lines written from the store end.
void take_first_line_end(SourceText& source, const TextForm& fallback) {
    const std::uint8_t* const begin = source.bytes.data();
    const std::uint8_t* const end = begin + source.bytes.size();
    const std::uint8_t* const found = find_line_end(begin, end);
    TextForm& form = source.form;
    if (found == end) {
        form.line_end = fallback.line_end;
        form.line_end_length = fallback.line_end_length;
    } else if (*found == carriage_return && found + 1 != end && found[1] == line_feed) {
        form.line_end = {carriage_return, line_feed};
        form.line_end_length = 2;
    } else {
        form.line_end = {*found, 0};
        form.line_end_length = 1;
    }
}

}  // namespace

TextForm new_file_form(const SettingsRecord& settings) {
    return settings.dos_new_files == 1 ? dos_text_form : linux_text_form;
}

bool is_kept_whole(const SourceText& source, const LineStore& store, std::uint16_t line) {
    if (!source.active || source.cut_lines.empty() || line == 0) return false;
    const SourceLine read = store.source_line(static_cast<std::uint16_t>(line - 1));
    return read != no_source_line && source.is_cut(read);
}

void clear_source(SourceText& source) {
    source.active = false;
    source.bytes.clear();
    source.indexed = false;
    source.lines_read = 0;
    source.line_starts = {};
    source.cut_lines = {};
    source.prefix = 0;
    source.partly_loaded = false;
    source.form = {};
}

void keep_source_lines(SourceText& source, std::uint16_t lines, int max_line_length, const TextForm& fallback) {
    source.lines_read = lines;
    source.max_line_length = max_line_length;
    source.fallback = fallback;
    source.indexed = false;
    source.active = true;
}

namespace {

void index_source_lines(SourceText& source) {
    const std::uint16_t lines = source.lines_read;
    const int max_line_length = source.max_line_length;
    const TextForm& fallback = source.fallback;
    const std::uint8_t* const begin = source.bytes.data();
    const std::uint8_t* const end = begin + source.bytes.size();
    const bool utf8 = source.form.utf8;
    source.line_starts.clear();
    source.line_starts.reserve(static_cast<std::size_t>(lines) + 1);
    source.cut_lines.clear();
    const std::uint8_t* at = begin + std::min<std::size_t>(source.prefix, source.bytes.size());
    bool after_cr = false;
    for (std::uint16_t line = 0; line < lines; ++line) {
        // What the builder skips at a line start belongs to the line that follows it; skipped
        // bytes with no line after them close the file.
        const std::uint8_t* const start = at;
        bool cr_before = after_cr;
        while (at != end && (*at == ctrl_z || (*at == line_feed && cr_before))) {
            if (*at == line_feed) cr_before = false;
            ++at;
        }
        if (at == end) {
            at = start;
            break;
        }
        source.line_starts.push_back(static_cast<std::uint32_t>(start - begin));
        const std::uint8_t* const text_end = find_line_end(at, end);
        // Only a line of more bytes than an eighth of the limit can reach past it.
        if (text_end - at > max_line_length / tab_width && columns_of(at, text_end, max_line_length, utf8) > max_line_length)
            source.cut_lines.push_back(line);
        at = text_end;
        after_cr = false;
        if (at != end) {
            after_cr = *at == carriage_return;
            ++at;
            if (after_cr && at != end && *at == line_feed) {
                after_cr = false;
                ++at;
            }
        }
    }
    source.line_starts.push_back(static_cast<std::uint32_t>(at - begin));
    source.partly_loaded = false;
    if (at != end) {
        // Past the last line only skipped bytes may follow (Ctrl-Z, the LF of a CR LF); anything
        // else is a line the store did not take.
        const std::uint8_t* rest = at;
        while (rest != end && (*rest == ctrl_z || (*rest == line_feed && after_cr))) {
            if (*rest == line_feed) after_cr = false;
            ++rest;
        }
        source.partly_loaded = rest != end;
    }
    take_first_line_end(source, fallback);
    source.form.tabs = std::memchr(begin, tab, source.bytes.size()) != nullptr;
    source.form.closing_ctrl_z = false;
    source.indexed = true;
}

}  // namespace

const SourceText& indexed_source(SourceText& source) {
    if (source.active && !source.indexed) index_source_lines(source);
    return source;
}

}  // namespace talvek

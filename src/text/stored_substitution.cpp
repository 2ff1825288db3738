#include "text/stored_substitution.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace talvek {
namespace {

bool stored_as_itself(std::uint8_t character) { return !needs_escape(character) && character != stored::blank; }

// Whether two blanks stand side by side among the `size` bytes from `data`, of which `readable`
// may be read: the encoder writes them as one run. Sixteen pairs at a time where the processor
// compares them so (a stretch and the next sixteen bytes are most often readable).
bool holds_two_blanks(const std::uint8_t* data, std::size_t size, std::size_t readable) {
    if (size < 2) return false;
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(static_cast<char>(stored::blank));
    std::size_t at = 0;
    for (; at + 17 <= readable && at + 1 < size; at += 16) {
        const __m128i here = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)), blank);
        const __m128i next = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 1)), blank);
        auto pairs = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(here, next)));
        if (size - at < 17) pairs &= (1u << (size - at - 1)) - 1;  // pairs wholly inside
        if (pairs != 0) return true;
    }
    if (at + 1 >= size) return false;
#else
    std::size_t at = 0;
#endif
    for (; at + 1 < size; ++at) {
        if (data[at] == stored::blank && data[at + 1] == stored::blank) return true;
    }
    return false;
}

// What the unit before the one at hand was, for the rule that blanks take the fewest units: a
// blank unit may follow another only after a full run of 127, and none may end the text.
enum class Before : std::uint8_t { character, blanks, full_run };

}  // namespace

StoredSubstitute::StoredSubstitute(std::span<const std::uint8_t> text, std::span<const std::uint8_t> other,
                                   std::span<const std::uint8_t> replacement)
    : text_(text), other_(other), replacement_(replacement),
      usable_(!text.empty() && other.size() == text.size() && !replacement.empty() &&
              std::all_of(text.begin(), text.end(), stored_as_itself) &&
              std::all_of(other.begin(), other.end(), stored_as_itself) &&
              std::all_of(replacement.begin(), replacement.end(), stored_as_itself)) {}

bool StoredSubstitute::note_occurrences(const std::uint8_t* data, std::size_t from, std::size_t to,
                                        std::size_t readable) {
    const std::size_t length = text_.size();
    if (to - from < length) return true;
    const std::size_t last_start = to - length;
    const std::uint8_t first = text_[0];
    const std::uint8_t first_other = other_[0];
#if defined(__SSE2__)
    const __m128i ones = _mm_set1_epi8(static_cast<char>(first));
    const __m128i others = _mm_set1_epi8(static_cast<char>(first_other));
#endif
    for (std::size_t at = from; at <= last_start;) {
#if defined(__SSE2__)
        // The next place holding the first character, sixteen places at a time.
        if (at + 16 <= readable) {
            const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
            auto places = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(sixteen, ones), _mm_cmpeq_epi8(sixteen, others))));
            if (last_start - at < 16) places &= (2u << (last_start - at)) - 1;
            if (places == 0) {
                at += 16;
                continue;
            }
            at += static_cast<std::size_t>(std::countr_zero(places));
        }
#endif
        const std::uint8_t c = data[at];
        if (c != first && c != first_other) {
            ++at;
            continue;
        }
        std::size_t k = 1;
        while (k < length && (data[at + k] == text_[k] || data[at + k] == other_[k])) ++k;
        if (k < length) {
            ++at;
            continue;
        }
        if (found_count_ == found_.size()) return false;
        found_[found_count_++] = static_cast<std::uint16_t>(at);
        at += length;
    }
    return true;
}

std::optional<StoredSubstitution> StoredSubstitute::apply(std::span<const std::uint8_t> bytes, std::size_t offset,
                                                          int widest, std::span<std::uint8_t> out) {
    if (!usable_ || offset >= bytes.size() || widest > longest_text_line) return std::nullopt;
    const std::uint8_t* const data = bytes.data() + offset;
    const std::span<const std::uint8_t> text = bytes.subspan(offset);
    found_count_ = 0;
    int columns = 0;
    int first_column = 0;  // where the first occurrence starts, from 0
    Before before = Before::character;
    std::size_t at = 0;
    // The units up to the text's end, checked against the encoder's rules as they go.
    for (;;) {
        if (at >= text.size()) return std::nullopt;  // runs off the block
        const std::uint8_t byte = data[at];
        if (stored::stands_for_itself(byte)) {
            const std::size_t end = stored::plain_stretch_end(text, at);
            if (byte == stored::blank && before == Before::blanks) return std::nullopt;
            if (holds_two_blanks(data + at, end - at, text.size() - at)) return std::nullopt;
            const std::size_t found_before = found_count_;
            if (!note_occurrences(data, at, end, text.size())) return std::nullopt;
            if (found_before == 0 && found_count_ != 0) first_column = columns + static_cast<int>(found_[0] - at);
            columns += static_cast<int>(end - at);
            before = data[end - 1] == stored::blank ? Before::blanks : Before::character;
            at = end;
            continue;
        }
        if (stored::ends_text(byte)) {
            if (before != Before::character) return std::nullopt;  // trailing blanks are never stored
            break;
        }
        if (byte == stored::escape) {
            if (at + 1 >= text.size()) return std::nullopt;
            const std::uint8_t escaped = data[at + 1];
            const bool needed = escaped >= 0x80 || (escaped > stored::escape && escaped <= 2 * stored::escape + 1);
            if (!needed) return std::nullopt;
            ++columns;
            before = Before::character;
            at += 2;
            continue;
        }
        // Left: a link, a filler, or a run. A run of one blank, or a run after blanks short of a
        // full run, is not the encoder's.
        if (byte == stored::link || byte == stored::nothing || byte == run_byte(1) || before == Before::blanks)
            return std::nullopt;
        columns += byte - stored::run_base;
        before = byte == run_byte(stored::longest_run) ? Before::full_run : Before::blanks;
        ++at;
    }
    if (columns > longest_text_line) return std::nullopt;
    StoredSubstitution result;
    result.substitutions = static_cast<int>(found_count_);
    const int growth = static_cast<int>(replacement_.size()) - static_cast<int>(text_.size());
    result.columns = columns + result.substitutions * growth;
    if (result.columns > widest) {
        // Too wide: the count says only whether the change reached an occurrence before the
        // text written grew past the widest.
        if (first_column > widest) result.substitutions = 0;
        return result;
    }
    if (found_count_ == 0) return result;
    // The stored form with the occurrences' bytes replaced.
    std::uint8_t* written = out.data();
    std::size_t from = 0;
    for (std::size_t k = 0; k < found_count_; ++k) {
        const std::size_t start = found_[k];
        copy_short(written, data + from, start - from);
        written += start - from;
        copy_short(written, replacement_.data(), replacement_.size());
        written += replacement_.size();
        from = start + text_.size();
    }
    copy_short(written, data + from, at - from);
    written += at - from;
    result.length = static_cast<std::size_t>(written - out.data());
    return result;
}

}  // namespace talvek

/*
 * Splits typed command text into words and operands, compares words with table entries, and turns
 * digits into a line number. The scanners share one cursor, `position`, passed by reference: each
 * skips blanks and leaves it past what it consumed, so the order of calls decides which operand is
 * read. Results are offsets into the caller's text, not copies, and mean nothing without it.
 */
#include "commands/command_table.hpp"

namespace talvek {

bool skip_blanks(std::span<const std::uint8_t> text, int end, int& position) {
    while (position < end && text[static_cast<std::size_t>(position)] == ' ') ++position;
    return position < end;
}

WordSpan read_word(std::span<const std::uint8_t> text, int end, int& position) {
    skip_blanks(text, end, position);
    // If only blanks remain, the word is empty and lies at `end`.
    WordSpan word{position, position};
    while (word.end < end && text[static_cast<std::size_t>(word.end)] != ' ') ++word.end;
    position = word.end;
    return word;
}

bool word_matches(std::span<const std::uint8_t> text, WordSpan word, std::string_view candidate) {
    const int length = word.end - word.start;
    // An empty word matches no table entry, since its length 0 differs from that of each entry.
    if (length > 3 || length != static_cast<int>(candidate.size())) return false;
    for (int i = 0; i < length; ++i) {
        std::uint8_t c = text[static_cast<std::size_t>(word.start + i)];
        if (c >= 'A' && c <= 'Z') c = static_cast<std::uint8_t>(c - 'A' + 'a');
        if (c != static_cast<std::uint8_t>(candidate[static_cast<std::size_t>(i)])) return false;
    }
    return true;
}

std::uint16_t line_number_target(std::span<const std::uint8_t> digits, std::uint16_t total_lines) {
    if (total_lines == 0) return 0;
    const std::size_t count = digits.size();
    // Checked before converting, so the value stays at or below 59999 and cannot overflow however
    // many digits were typed.
    if (count > 5 || (count == 5 && digits[0] >= '6')) return total_lines;
    unsigned value = 0;
    for (const std::uint8_t digit : digits) value = value * 10 + (digit - '0');
    if (value == 0) return 1;
    if (value >= total_lines) return total_lines;
    return static_cast<std::uint16_t>(value);
}

namespace {

bool is_quote(std::uint8_t c) { return c == '"' || c == '\''; }

// Reads one string operand from `position` (blanks skipped first); leaves the position after it.
OperandError read_string_operand(std::span<const std::uint8_t> text, int end, int& position, StringOperand& string) {
    skip_blanks(text, end, position);
    if (position < end && is_quote(text[static_cast<std::size_t>(position)])) {
        const int opening = position;
        const std::uint8_t quote = text[static_cast<std::size_t>(opening)];
        int closing = opening + 1;
        while (closing < end && text[static_cast<std::size_t>(closing)] != quote) ++closing;
        if (closing >= end) {
            position = opening;
            return OperandError::open_string;
        }
        // For `"ab" x` the quotes are at 0 and 3: start 1, length 2, cursor 4. The blank is left,
        // and none is required: in `"ab"cd` the next operand is cd.
        string = {opening + 1, closing - opening - 1};
        position = closing + 1;
        return OperandError::none;
    }
    // A quote further inside, as in don't, is an ordinary character here.
    const int start = position;
    while (position < end && text[static_cast<std::size_t>(position)] != ' ') ++position;
    string = {start, position - start};
    if (position < end) ++position;  // the blank that ends the string
    return OperandError::none;
}

}  // namespace

FindOperandsParse parse_find_operands(std::span<const std::uint8_t> text, int end, int position, bool raw_view) {
    FindOperandsParse parse;
    // Operands read before an error stay in the result.
    auto stop = [&](OperandError error, int cursor) {
        parse.error = error;
        parse.cursor = cursor;
        return parse;
    };
    OperandError error = read_string_operand(text, end, position, parse.operands.search);
    if (error != OperandError::none) return stop(error, position);
    // Blank text also ends here, as an unquoted string of length 0.
    if (parse.operands.search.length == 0) return stop(OperandError::empty_search_string, position);

    // Kept because skip_blanks moves the cursor over trailing blanks.
    const int after_search = position;
    if (!skip_blanks(text, end, position)) return stop(OperandError::none, after_search);
    // Tested before the replacement is read, so an unclosed quote there is still reported as the
    // refusal.
    if (raw_view) return stop(OperandError::raw_view_refusal, after_search);
    error = read_string_operand(text, end, position, parse.operands.replacement);
    if (error != OperandError::none) return stop(error, position);
    // Tells an empty replacement, `""`, from none.
    parse.operands.replacement_given = true;

    const int after_replacement = position;
    if (!skip_blanks(text, end, position)) return stop(OperandError::none, after_replacement);
    WordSpan word;
    if (!look_up_word(text, end, position, change_all_words, word)) {
        // The lookup has already moved the cursor past the word, so its start is used.
        return stop(OperandError::invalid_word, word.start);
    }
    if (skip_blanks(text, end, position)) return stop(OperandError::trailing_text, position);
    parse.operands.change_all = true;
    return stop(OperandError::none, position);
}

}  // namespace talvek

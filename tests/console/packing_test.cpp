/*
 * Checks the packed byte form of a two-line sample, built at compile time, and which messages
 * count as errors.
 */
#include <gtest/gtest.h>

#include "console/messages.hpp"
#include "console/templates.hpp"

namespace talvek {
namespace {

constexpr PackedLine sample_lines[] = {{4, 4, true, "Type a name"}, {5, 4, false, "the file"}};
constexpr auto sample = pack_lines<packed_size(sample_lines)>(sample_lines);

TEST(PackedEncoder, UsesFragmentsAndCharacterBlankCodes) {
    // "Type a name": "T" "y" "p" "e"+blank "a"+blank fragment 5 ("name").
    const std::vector<std::uint8_t> expected = {4,    4 | 0x80, 'T', 'y', 'p', 'e' + 0x80, 'a' + 0x80, 0x85,
                                                5,    4,        0xC1 + 0, 0x81, 0};
    // In the second line C1h is fragment 0 with a blank, "the ", 81h is fragment 1, "file", and
    // the final 0 ends the block.
    EXPECT_EQ(std::vector<std::uint8_t>(sample.span().begin(), sample.span().end()), expected);
}

static_assert(is_error_message(Message::no_line_above));
static_assert(!is_error_message(Message::right_limit));
// shown_as_bytes has to stay the last message.
static_assert(static_cast<int>(Message::shown_as_bytes) == message_count - 1);

}  // namespace
}  // namespace talvek

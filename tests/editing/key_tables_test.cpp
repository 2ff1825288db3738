// The scan-code table as a table: every assigned key with its entry, and nothing else assigned.
#include <gtest/gtest.h>

#include <algorithm>

#include "editing/key_tables.hpp"
#include "support/headless.hpp"

namespace talvek::editing {
namespace {

namespace key = test::key;

// Checks the table that turns a key's scan code into a kind and a code, first against a
// hand-written list of keys and then by rules that hold across the table. An entry of 0 means
// unassigned; otherwise one bit tells keys that are handed back from keys that run an action, and
// the rest is the code. Later tests cover the predicates on action codes and the bindings that tie
// each scan code to a handler or a hand-back code.
struct Assigned {
    const char* name;
    platform::KeyWord key;
    KeyKind kind;
    std::uint8_t code;
};

constexpr KeyKind H = KeyKind::hand_back;
constexpr KeyKind A = KeyKind::action;

// A code means something only together with its kind: 0x0E is an action on F8 but a hand-back code
// on F9. Several keys may share one action, as F4, F5 and Shift+F4 share 0x24.
const Assigned assigned[] = {
    {"Shift+Tab", key::shift_tab, H, 0x12}, {"F1", key::f1, A, 0x02},
    {"F2", key::f2, A, 0x20},               {"F3", key::f3, A, 0x14},
    {"F4", key::f4, A, 0x24},               {"F5", key::f5, A, 0x24},
    {"F6", key::f6, A, 0x18},               {"F7", key::f7, A, 0x16},
    {"F8", key::f8, A, 0x0E},               {"F9", key::f9, H, 0x0E},
    {"F10", key::f10, A, 0x0C},             {"Home", key::home, H, 0x00},
    {"Up", key::up, H, 0x06},               {"PgUp", key::pgup, H, 0x06},
    {"Left", key::left, A, 0x1E},           {"Right", key::right, A, 0x1C},
    {"End", key::end, H, 0x0C},             {"Down", key::down, H, 0x06},
    {"PgDn", key::pgdn, H, 0x06},           {"Ins", key::ins, A, 0x0A},
    {"Del", key::del, A, 0x22},             {"Shift+F1", key::shift_f1, A, 0x08},
    {"Shift+F2", key::shift_f2, A, 0x04},   {"Shift+F3", key::shift_f3, A, 0x06},
    {"Shift+F4", key::shift_f4, A, 0x24},   {"Shift+F5", key::shift_f5, A, 0x1A},
    {"Shift+F6", key::shift_f6, A, 0x18},   {"Shift+F7", key::shift_f7, A, 0x16},
    {"Shift+F8", key::shift_f8, A, 0x10},   {"Shift+F9", key::shift_f9, H, 0x0E},
    {"Shift+F10", key::shift_f10, A, 0x12}, {"Ctrl+F1", key::ctrl_f1, A, 0x26},
    {"Ctrl+Left", key::ctrl_left, H, 0x04}, {"Ctrl+Right", key::ctrl_right, H, 0x02},
    {"Ctrl+End", key::ctrl_end, H, 0x02},   {"Ctrl+PgDn", key::ctrl_pgdn, H, 0x06},
    {"Ctrl+Home", key::ctrl_home, H, 0x04}, {"Ctrl+PgUp", key::ctrl_pgup, H, 0x06},
};

TEST(EditingKeyTable, EveryAssignedKeyHasItsEntry) {
    for (const Assigned& a : assigned) {
        EXPECT_TRUE(is_extended_key(a.key)) << a.name;
        EXPECT_EQ(meaning_of_scan(platform::key_scan(a.key)), (KeyMeaning{a.kind, a.code})) << a.name;
    }
}

// The bit is 0x40, so F9 is stored as 0x40 + 0x0E = 0x4E while F8 keeps a plain 0x0E. Home has
// code 0x00, and only the bit makes its entry differ from an unassigned 0.
TEST(EditingKeyTable, RawEntriesCarryTheHandBackBit) {
    EXPECT_EQ(scan_code_table[0x0F], 0x52);
    EXPECT_EQ(scan_code_table[0x43], 0x4E);
    EXPECT_EQ(scan_code_table[0x47], 0x40);
    EXPECT_EQ(scan_code_table[0x84], 0x46);
    EXPECT_EQ(scan_code_table[0x42], 0x0E);
}

TEST(EditingKeyTable, NoOtherScanCodeIsAssigned) {
    const auto assigned_count = std::count_if(scan_code_table.begin(), scan_code_table.end(),
                                              [](std::uint8_t entry) { return entry != 0; });
    // Equals the number of rows in the list above, so a key added to the table must be added there
    // and counted here.
    EXPECT_EQ(assigned_count, 38);
    for (platform::KeyWord unassigned : {key::f11, key::f12, platform::KeyWord{0x1E00} /* Alt+A */,
                                         platform::KeyWord{0x6800} /* Alt+F1 */,
                                         platform::KeyWord{0x8D00} /* Ctrl+Up */, platform::KeyWord{0x00E0}})
        EXPECT_EQ(meaning_of_scan(platform::key_scan(unassigned)).kind, KeyKind::unassigned) << unassigned;
}

TEST(EditingKeyTable, EveryActionIsEvenAndInTheActionTable) {
    for (std::uint8_t entry : scan_code_table) {
        // Hand-back entries must be skipped: Home's 0x40 alone would break the upper limit below.
        if (entry == 0 || (entry & hand_back_bit) != 0) continue;
        EXPECT_EQ(entry % 2, 0);
        EXPECT_GE(entry, 0x02);
        EXPECT_LE(entry, 0x26);
    }
}

TEST(EditingKeyTable, GreyKeysAndKeypadKeysAreTheSame) {
    EXPECT_TRUE(is_extended_key(platform::key_word(scan::up, 0x00)));
    // A low byte of 0xE0 marks an extended key just as 0x00 does, so both forms of Up must be
    // accepted.
    EXPECT_TRUE(is_extended_key(platform::key_word(scan::up, 0xE0)));
    EXPECT_FALSE(is_extended_key(key::enter));
    EXPECT_FALSE(is_extended_key(key::keypad_enter));
    EXPECT_FALSE(is_extended_key(key::backspace));
}

TEST(EditingKeyTable, ActionsIgnoredAtTheFilePrompt) {
    // Steps through the even codes from 0x02 to 0x26, the full action range, so a new action has
    // to be decided on here too.
    for (std::uint8_t code = 0x02; code <= 0x26; code += 2) {
        const bool ignored = code == 0x0C || code == 0x10 || code == 0x12 || code == 0x16 || code == 0x18 ||
                             code == 0x1A;
        EXPECT_EQ(ignored_at_prompt(code), ignored) << int(code);
    }
}

// The samples sit on both sides of the step from 0x12 to 0x14, so renumbering an action can change
// whether it acknowledges first.
TEST(EditingKeyTable, OnlyActionsFromRestoreOnAcknowledgeFirst) {
    EXPECT_FALSE(runs_acknowledge_first(0x02));  // F1 keeps the message
    EXPECT_FALSE(runs_acknowledge_first(0x0A));  // Ins keeps an armed F8
    EXPECT_FALSE(runs_acknowledge_first(0x12));  // Shift+F10 acknowledges itself
    EXPECT_TRUE(runs_acknowledge_first(0x14));
    EXPECT_TRUE(runs_acknowledge_first(0x26));
}

TEST(EditingKeyTable, EveryActionKeyHasItsHandlerAndEveryOtherKeyItsHandBackCode) {
    for (const KeyBinding& binding : key_bindings) {
        SCOPED_TRACE(int(binding.scan));
        EXPECT_EQ(binding.action.has_value(), binding.run != nullptr);
        // Exactly one of the two is set: a binding either runs an action or is handed back.
        EXPECT_NE(binding.action.has_value(), binding.hand_back.has_value());
        // Compares addresses, not contents, so two bindings with the same scan code would fail:
        // the lookup can return only one of them.
        EXPECT_EQ(binding_of(binding.scan), &binding);
    }
}

}  // namespace
}  // namespace talvek::editing

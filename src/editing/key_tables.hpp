#pragma once
// The key map: the scan-code table that turns an extended key into a hand-back code or an action
// code, and the names of both. The tables are constant; nothing redefines a key at run time.
#include <array>
#include <cstdint>

#include "platform/keyboard.hpp"
#include "platform/scan_codes.hpp"

namespace talvek::editing {

// Scan codes the handlers tell apart (several keys share one table entry).
namespace scan = platform::scan;

// Action codes: even numbers selecting a handler of the action table.
enum class Action : std::uint8_t {
    help = 0x02,
    calculator = 0x04,
    settings = 0x06,
    system_info = 0x08,
    insert_key = 0x0A,
    change_found = 0x0C,
    save_key = 0x0E,
    quit_key = 0x10,
    quit_confirm = 0x12,
    restore = 0x14,
    split_join = 0x16,
    add_lines = 0x18,
    form_feed = 0x1A,
    right = 0x1C,
    left = 0x1E,
    erase_to_end = 0x20,
    delete_char = 0x22,
    whole_line = 0x24,
    ascii_chart = 0x26,
};

// Hand-back codes: what the dispatcher leaves to the loop that called it.
enum class HandBack : std::uint8_t {
    home = 0x00,
    last_column = 0x02,
    first_column = 0x04,
    vertical = 0x06,
    last_line_deleted = 0x08,
    structure = 0x0A,
    end = 0x0C,
    search_again = 0x0E,
    tab = 0x10,
    back_tab = 0x12,
};

inline constexpr std::uint8_t hand_back_bit = 0x40;

// Actions from this code upward run the acknowledge step before their handler; the ones below
// (help, the tools, the settings screen, Ins, and the closing keys that acknowledge themselves)
// leave a message, a found-text highlight and an armed end confirmation in place.
inline constexpr std::uint8_t first_acknowledged_action = 0x14;

namespace detail {
struct ScanEntry {
    std::uint8_t scan;
    std::uint8_t entry;
};
// Every non-zero entry of the scan-code table; all other scan codes have no function.
inline constexpr std::array<ScanEntry, 38> assigned_keys{{
    {scan::shift_tab, 0x52}, {scan::f1, 0x02},        {scan::f2, 0x20},         {scan::f3, 0x14},
    {scan::f4, 0x24},        {scan::f5, 0x24},        {scan::f6, 0x18},         {scan::f7, 0x16},
    {scan::f8, 0x0E},        {scan::f9, 0x4E},        {scan::f10, 0x0C},        {scan::home, 0x40},
    {scan::up, 0x46},        {scan::pgup, 0x46},      {scan::left, 0x1E},       {scan::right, 0x1C},
    {scan::end, 0x4C},       {scan::down, 0x46},      {scan::pgdn, 0x46},       {scan::ins, 0x0A},
    {scan::del, 0x22},       {scan::shift_f1, 0x08},  {scan::shift_f2, 0x04},   {scan::shift_f3, 0x06},
    {scan::shift_f4, 0x24},  {scan::shift_f5, 0x1A},  {scan::shift_f6, 0x18},   {scan::shift_f7, 0x16},
    {scan::shift_f8, 0x10},  {scan::shift_f9, 0x4E},  {scan::shift_f10, 0x12},  {scan::ctrl_f1, 0x26},
    {scan::ctrl_left, 0x44}, {scan::ctrl_right, 0x42}, {scan::ctrl_end, 0x42},  {scan::ctrl_pgdn, 0x46},
    {scan::ctrl_home, 0x44}, {scan::ctrl_pgup, 0x46},
}};

constexpr std::array<std::uint8_t, 256> build_scan_table() {
    std::array<std::uint8_t, 256> table{};
    for (const ScanEntry& key : assigned_keys) table[key.scan] = key.entry;
    return table;
}
}  // namespace detail

// The scan-code table: 256 entries indexed by the scan code of an extended key. 0: no function;
// bit 6 set: hand back the code in bits 0 to 5; otherwise an action code.
inline constexpr std::array<std::uint8_t, 256> scan_code_table = detail::build_scan_table();

enum class KeyKind : std::uint8_t { unassigned, hand_back, action };

struct KeyMeaning {
    KeyKind kind = KeyKind::unassigned;
    std::uint8_t code = 0;  // the hand-back code or the action code
    friend constexpr bool operator==(const KeyMeaning&, const KeyMeaning&) = default;
};

constexpr KeyMeaning meaning_of_scan(std::uint8_t scan_code) {
    const std::uint8_t entry = scan_code_table[scan_code];
    if (entry == 0) return {KeyKind::unassigned, 0};
    if ((entry & hand_back_bit) != 0) return {KeyKind::hand_back, static_cast<std::uint8_t>(entry & 0x3F)};
    return {KeyKind::action, entry};
}

// Extended keys carry the character 0, or E0h from the separate grey keys; both mean the same.
constexpr bool is_extended_key(platform::KeyWord key) {
    const std::uint8_t character = platform::key_char(key);
    return character == 0x00 || character == 0xE0;
}

// At the file prompt there is no text: these actions are ignored there, and F8 ends the program.
constexpr bool ignored_at_prompt(std::uint8_t action) {
    switch (static_cast<Action>(action)) {
        case Action::change_found:
        case Action::quit_key:
        case Action::quit_confirm:
        case Action::split_join:
        case Action::add_lines:
        case Action::form_feed:
            return true;
        default:
            return false;
    }
}

constexpr bool runs_acknowledge_first(std::uint8_t action) { return action >= first_acknowledged_action; }

}  // namespace talvek::editing

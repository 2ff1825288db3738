#pragma once
// The key map: one binding per assigned extended key, from its scan code to what the dispatcher
// does with it and how. A key either runs an action handler (with its attributes: whether the
// acknowledge step runs first, what it means at the file prompt) or is handed back to the loop
// that called, with a hand-back code that each loop answers in its own way. The table is
// constant; nothing redefines a key at run time. The action and hand-back codes are the entries
// of the key map's documented byte form, which `scan_code_table` shows.
#include <array>
#include <cstdint>
#include <optional>

#include "console/messages.hpp"
#include "platform/keyboard.hpp"
#include "platform/scan_codes.hpp"

namespace talvek {
struct Editor;
}

namespace talvek::editing {

// Scan codes the handlers tell apart (several keys share one binding's handler).
namespace scan = platform::scan;

// Action codes: even numbers naming the handler an extended key runs.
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

// What an action handler leaves for the dispatcher: read the next key, show a message (or the
// pending composed one), or hand a code back to the loop. A handler that closed the file leaves
// in `message` what the file prompt is to show.
struct KeyOutcome {
    enum class Kind : std::uint8_t { next_key, message, pending_message, hand_back };
    Kind kind = Kind::next_key;
    std::optional<Message> message{};
    HandBack code = HandBack::home;
    platform::KeyWord key = 0;  // the key reported with a hand-back code

    static KeyOutcome next() { return {}; }
    static KeyOutcome show(Message m) { return {Kind::message, m, HandBack::home, 0}; }
    static KeyOutcome closed(std::optional<Message> for_prompt) { return {Kind::next_key, for_prompt, HandBack::home, 0}; }
    static KeyOutcome pending() { return {Kind::pending_message, std::nullopt, HandBack::home, 0}; }
    static KeyOutcome back(HandBack c, platform::KeyWord k) { return {Kind::hand_back, std::nullopt, c, k}; }
};

using ActionHandler = KeyOutcome (*)(Editor&, platform::KeyWord);

// The action handlers (editing/dispatch.cpp), each with the key word as the dispatcher saw it.
KeyOutcome help_key(Editor& editor, platform::KeyWord key);
KeyOutcome calculator_key(Editor& editor, platform::KeyWord key);
KeyOutcome settings_key(Editor& editor, platform::KeyWord key);
KeyOutcome system_information_key(Editor& editor, platform::KeyWord key);
KeyOutcome insert_key(Editor& editor, platform::KeyWord key);
KeyOutcome change_found_key(Editor& editor, platform::KeyWord key);
KeyOutcome save_key(Editor& editor, platform::KeyWord key);
KeyOutcome quit_key(Editor& editor, platform::KeyWord key);
KeyOutcome quit_confirm_key(Editor& editor, platform::KeyWord key);
KeyOutcome restore_key(Editor& editor, platform::KeyWord key);
KeyOutcome split_join_checks(Editor& editor, platform::KeyWord key);
KeyOutcome add_lines_checks(Editor& editor, platform::KeyWord key);
KeyOutcome form_feed_key(Editor& editor, platform::KeyWord key);
KeyOutcome right_key(Editor& editor, platform::KeyWord key);
KeyOutcome left_key(Editor& editor, platform::KeyWord key);
KeyOutcome erase_key(Editor& editor, platform::KeyWord key);
KeyOutcome delete_key(Editor& editor, platform::KeyWord key);
KeyOutcome whole_line_key(Editor& editor, platform::KeyWord key);
KeyOutcome ascii_chart_key(Editor& editor, platform::KeyWord key);

// What an action key does at the file prompt, where there is no text.
enum class AtPrompt : std::uint8_t {
    acts,          // the handler runs
    ignored,       // nothing happens
    ends_program,  // the key ends the program, as Esc does (F8)
};

struct KeyBinding {
    std::uint8_t scan = 0;
    // An action key: its code and handler.
    std::optional<Action> action{};
    ActionHandler run = nullptr;
    // Whether the acknowledge step runs before the handler. The keys that do not (help, the
    // tools, the settings screen, Ins, and the closing keys that acknowledge themselves) leave a
    // message, a found-text highlight and an armed end confirmation in place.
    bool acknowledge_first = false;
    AtPrompt at_prompt = AtPrompt::acts;
    // A key handed back: the code the calling loop receives, after the acknowledge step.
    std::optional<HandBack> hand_back{};
};

namespace detail {
constexpr KeyBinding act(std::uint8_t scan_code, Action action, ActionHandler run, bool acknowledge_first,
                         AtPrompt at_prompt = AtPrompt::acts) {
    return {.scan = scan_code, .action = action, .run = run, .acknowledge_first = acknowledge_first,
            .at_prompt = at_prompt};
}
constexpr KeyBinding back(std::uint8_t scan_code, HandBack code) {
    return {.scan = scan_code, .acknowledge_first = true, .hand_back = code};
}
constexpr bool acknowledges = true, keeps_messages = false;
}  // namespace detail

// Every assigned extended key; all other scan codes have no function.
inline constexpr std::array<KeyBinding, 38> key_bindings{{
    detail::back(scan::shift_tab, HandBack::back_tab),
    detail::act(scan::f1, Action::help, help_key, detail::keeps_messages),
    detail::act(scan::f2, Action::erase_to_end, erase_key, detail::acknowledges),
    detail::act(scan::f3, Action::restore, restore_key, detail::acknowledges),
    detail::act(scan::f4, Action::whole_line, whole_line_key, detail::acknowledges),
    detail::act(scan::f5, Action::whole_line, whole_line_key, detail::acknowledges),
    detail::act(scan::f6, Action::add_lines, add_lines_checks, detail::acknowledges, AtPrompt::ignored),
    detail::act(scan::f7, Action::split_join, split_join_checks, detail::acknowledges, AtPrompt::ignored),
    detail::act(scan::f8, Action::save_key, save_key, detail::keeps_messages, AtPrompt::ends_program),
    detail::back(scan::f9, HandBack::search_again),
    detail::act(scan::f10, Action::change_found, change_found_key, detail::keeps_messages, AtPrompt::ignored),
    detail::back(scan::home, HandBack::home),
    detail::back(scan::up, HandBack::vertical),
    detail::back(scan::pgup, HandBack::vertical),
    detail::act(scan::left, Action::left, left_key, detail::acknowledges),
    detail::act(scan::right, Action::right, right_key, detail::acknowledges),
    detail::back(scan::end, HandBack::end),
    detail::back(scan::down, HandBack::vertical),
    detail::back(scan::pgdn, HandBack::vertical),
    detail::act(scan::ins, Action::insert_key, insert_key, detail::keeps_messages),
    detail::act(scan::del, Action::delete_char, delete_key, detail::acknowledges),
    detail::act(scan::shift_f1, Action::system_info, system_information_key, detail::keeps_messages),
    detail::act(scan::shift_f2, Action::calculator, calculator_key, detail::keeps_messages),
    detail::act(scan::shift_f3, Action::settings, settings_key, detail::keeps_messages),
    detail::act(scan::shift_f4, Action::whole_line, whole_line_key, detail::acknowledges),
    detail::act(scan::shift_f5, Action::form_feed, form_feed_key, detail::acknowledges, AtPrompt::ignored),
    detail::act(scan::shift_f6, Action::add_lines, add_lines_checks, detail::acknowledges, AtPrompt::ignored),
    detail::act(scan::shift_f7, Action::split_join, split_join_checks, detail::acknowledges, AtPrompt::ignored),
    detail::act(scan::shift_f8, Action::quit_key, quit_key, detail::keeps_messages, AtPrompt::ignored),
    detail::back(scan::shift_f9, HandBack::search_again),
    detail::act(scan::shift_f10, Action::quit_confirm, quit_confirm_key, detail::keeps_messages, AtPrompt::ignored),
    detail::act(scan::ctrl_f1, Action::ascii_chart, ascii_chart_key, detail::acknowledges),
    detail::back(scan::ctrl_left, HandBack::first_column),
    detail::back(scan::ctrl_right, HandBack::last_column),
    detail::back(scan::ctrl_end, HandBack::last_column),
    detail::back(scan::ctrl_pgdn, HandBack::vertical),
    detail::back(scan::ctrl_home, HandBack::first_column),
    detail::back(scan::ctrl_pgup, HandBack::vertical),
}};

namespace detail {
// Every binding either runs an action or hands a code back, and the keys of one action share its
// attributes, so that the action's code alone still says how it is run. (Whether a handler is
// set cannot be asked at compile time in every build: a function's address is not a constant
// to compare under the sanitizers.)
constexpr bool bindings_consistent() {
    for (const KeyBinding& binding : key_bindings) {
        if (binding.action.has_value() == binding.hand_back.has_value()) return false;
        for (const KeyBinding& other : key_bindings) {
            if (!binding.action || other.action != binding.action) continue;
            if (other.acknowledge_first != binding.acknowledge_first || other.at_prompt != binding.at_prompt)
                return false;
        }
    }
    return true;
}
static_assert(bindings_consistent());

// For each scan code, its binding's place in key_bindings plus one (0: none).
constexpr std::array<std::uint8_t, 256> build_binding_index() {
    std::array<std::uint8_t, 256> index{};
    for (std::size_t i = 0; i < key_bindings.size(); ++i) {
        if (index[key_bindings[i].scan] != 0) throw "a scan code bound twice";
        index[key_bindings[i].scan] = static_cast<std::uint8_t>(i + 1);
    }
    return index;
}
inline constexpr std::array<std::uint8_t, 256> binding_index = build_binding_index();
}  // namespace detail

// The binding of an extended key's scan code, or none for a key without a function.
constexpr const KeyBinding* binding_of(std::uint8_t scan_code) {
    const std::uint8_t place = detail::binding_index[scan_code];
    return place == 0 ? nullptr : &key_bindings[place - 1u];
}

// Extended keys carry the character 0, or E0h from the separate grey keys; both mean the same.
constexpr bool is_extended_key(platform::KeyWord key) {
    const std::uint8_t character = platform::key_char(key);
    return character == 0x00 || character == 0xE0;
}

// --- the key map's documented byte form, read from the bindings ---

inline constexpr std::uint8_t hand_back_bit = 0x40;

namespace detail {
constexpr std::uint8_t entry_of(const KeyBinding& binding) {
    if (binding.hand_back) return static_cast<std::uint8_t>(hand_back_bit | static_cast<std::uint8_t>(*binding.hand_back));
    return static_cast<std::uint8_t>(*binding.action);
}
constexpr std::array<std::uint8_t, 256> build_scan_table() {
    std::array<std::uint8_t, 256> table{};
    for (const KeyBinding& binding : key_bindings) table[binding.scan] = entry_of(binding);
    return table;
}
// The first binding that runs `action`.
constexpr const KeyBinding* binding_of_action(std::uint8_t action) {
    for (const KeyBinding& binding : key_bindings)
        if (binding.action && static_cast<std::uint8_t>(*binding.action) == action) return &binding;
    return nullptr;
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
    const KeyBinding* binding = binding_of(scan_code);
    if (binding == nullptr) return {KeyKind::unassigned, 0};
    if (binding->hand_back) return {KeyKind::hand_back, static_cast<std::uint8_t>(*binding->hand_back)};
    return {KeyKind::action, static_cast<std::uint8_t>(*binding->action)};
}

// Whether the keys of this action do nothing at the file prompt (F8 ends the program there).
constexpr bool ignored_at_prompt(std::uint8_t action) {
    const KeyBinding* binding = detail::binding_of_action(action);
    return binding != nullptr && binding->at_prompt == AtPrompt::ignored;
}

constexpr bool runs_acknowledge_first(std::uint8_t action) {
    const KeyBinding* binding = detail::binding_of_action(action);
    return binding != nullptr && binding->acknowledge_first;
}

}  // namespace talvek::editing

/*
 * Keeps keys, pastes and mouse reports in one queue in arrival order and translates a key word
 * only when a service looks at it, so the stored word can answer either service. Reads first
 * discard the front keys the asking service cannot report, which loses them for the other service
 * too. Once input has ended, reads throw while the queries just find nothing.
 */
#include "platform/key_buffer.hpp"

#include <utility>

namespace talvek::platform {
namespace {

// Scan codes from here up are keys of the enhanced keyboard only.
constexpr std::uint8_t first_enhanced_scan = 0x85;
constexpr std::uint8_t grey_key_character = 0xE0;

// The keypad's keys that the standard services give as the main keys' words.
struct KeypadTwin {
    KeyWord enhanced;
    KeyWord standard;
};
constexpr KeypadTwin keypad_twins[] = {{0xE00D, 0x1C0D}, {0xE00A, 0x1C0A}, {0xE02F, 0x352F}};

std::optional<KeyWord> as_service_reports(KeyWord key, KeyService service) {
    if (service == KeyService::enhanced) return key;
    return standard_key(key);
}

}  // namespace

std::optional<KeyWord> standard_key(KeyWord key) {
    const auto scan = key_scan(key);
    if (scan >= first_enhanced_scan) {
        for (const KeypadTwin& twin : keypad_twins)
            if (key == twin.enhanced) return twin.standard;
        return std::nullopt;
    }
    // 0x48E0 becomes 0x4800, but 0x00E0 has no scan code: there E0h is a real character and must
    // stay.
    if (key_char(key) == grey_key_character && scan != 0) return key_word(scan, 0);
    return key;
}

void KeyBuffer::feed(InputEvent event) {
    if (!ended_) queue_.push_back(std::move(event));
}

void KeyBuffer::end_input() {
    ended_ = true;
    queue_.clear();
}

bool KeyBuffer::store_keystroke(KeyWord key) {
    // Entries from `feed` count too and may already exceed the capacity, hence >= and not ==.
    if (ended_ || queue_.size() >= capacity) return false;
    queue_.push_back(key);
    return true;
}

void KeyBuffer::drop_unknown(KeyService service) {
    while (!queue_.empty()) {
        const auto* key = std::get_if<KeyWord>(&queue_.front());
        // A paste or mouse report ends the sweep, so unknown keys behind it stay queued for now.
        if (key == nullptr || as_service_reports(*key, service)) return;
        queue_.pop_front();
    }
}

std::optional<KeyWord> KeyBuffer::key_status(KeyService service) {
    if (ended_) return std::nullopt;
    for (auto at = queue_.begin(); at != queue_.end();) {
        const auto* key = std::get_if<KeyWord>(&*at);
        if (key == nullptr) {
            ++at;
            continue;
        }
        if (const auto reported = as_service_reports(*key, service)) return reported;
        // Erasing invalidates deque iterators; the scan goes on from the one returned.
        at = queue_.erase(at);
    }
    return std::nullopt;
}

std::optional<KeyWord> KeyBuffer::take_key(KeyService service) {
    if (ended_) throw InputEnded{};
    for (;;) {
        drop_unknown(service);
        if (queue_.empty()) return std::nullopt;
        // After dropping the unknown keys, a key word at the front is one the service reports.
        const auto* key = std::get_if<KeyWord>(&queue_.front());
        // A report yields no word, so it is popped below and the loop tries the next entry.
        const std::optional<KeyWord> word = key != nullptr ? as_service_reports(*key, service) : std::nullopt;
        queue_.pop_front();
        if (word) return word;
    }
}

std::optional<InputEvent> KeyBuffer::take_input(KeyService service) {
    if (ended_) throw InputEnded{};
    drop_unknown(service);
    if (queue_.empty()) return std::nullopt;
    InputEvent event = std::move(queue_.front());
    queue_.pop_front();
    // The dereference holds because `drop_unknown` left no unreportable key in front.
    if (const auto* key = std::get_if<KeyWord>(&event)) return InputEvent{*as_service_reports(*key, service)};
    return event;
}

bool KeyBuffer::has_input(KeyService service) {
    drop_unknown(service);
    return !queue_.empty();
}

}  // namespace talvek::platform

#pragma once
// The editor state flags: one 16-bit word of mode bits shared by the main loop and every handler.
// The raw view and memory full are the line store's own modes (LineStore::raw_view, memory_full).
#include <cstdint>

namespace talvek {

enum class Flag : std::uint16_t {
    CHANGE_HIGHLIGHT = 1u << 1,
    MESSAGE_SHOWN = 1u << 2,
    END_CONFIRM = 1u << 3,
    SCRATCH_B = 1u << 4,
    ADDING = 1u << 5,
    RANGE_TARGET = 1u << 6,
    RANGE_MARKING = 1u << 7,
    APPEND_AT_END = 1u << 8,
    FIND_HIGHLIGHT = 1u << 9,
    IN_DATA_AREA = 1u << 10,
    SCRATCH_A = 1u << 12,
    LEAVE_LINE = 1u << 13,
    TEXT_MODIFIED = 1u << 14,
    LINE_CHANGED = 1u << 15,
};

class StateFlags {
public:
    bool has(Flag flag) const { return (word_ & static_cast<std::uint16_t>(flag)) != 0; }
    void set(Flag flag) { word_ |= static_cast<std::uint16_t>(flag); }
    void clear(Flag flag) { word_ &= static_cast<std::uint16_t>(~static_cast<std::uint16_t>(flag)); }
    void set(Flag flag, bool on) { on ? set(flag) : clear(flag); }
    void clear_all() { word_ = 0; }
    std::uint16_t word() const { return word_; }
    void set_word(std::uint16_t word) { word_ = word; }

private:
    std::uint16_t word_ = 0;
};

// Keeps the flags word of the caller while a tool gives the bits meanings of its own, and puts
// it back however the tool ends (also when the input ends inside it).
class KeptFlags {
public:
    explicit KeptFlags(StateFlags& flags) : flags_(flags), word_(flags.word()) {}
    ~KeptFlags() { flags_.set_word(word_); }
    KeptFlags(const KeptFlags&) = delete;
    KeptFlags& operator=(const KeptFlags&) = delete;

private:
    StateFlags& flags_;
    std::uint16_t word_;
};

}  // namespace talvek

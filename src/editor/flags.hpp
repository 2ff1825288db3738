#pragma once
// The editor state flags: one 16-bit word of mode bits shared by the main loop and every handler.
// The raw view and memory full are the line store's own modes (LineStore::raw_view, memory_full).
#include <cstdint>

namespace talvek {

// Each bit is a mode with one meaning; results between the loops travel as return values.
// Bits 0, 4, 11 and 12 are free.
enum class Flag : std::uint16_t {
    CHANGE_HIGHLIGHT = 1u << 1,  // t highlights the changed line it went to
    MESSAGE_SHOWN = 1u << 2,     // a message stands on the message row
    END_CONFIRM = 1u << 3,       // F8 or Shift+F8 waits for its confirming second press
    ADDING = 1u << 5,            // new lines are being added
    RANGE_TARGET = 1u << 6,      // m or c has its target word: the cursor chooses the target
    RANGE_MARKING = 1u << 7,     // d, m or c is marking its range
    APPEND_AT_END = 1u << 8,     // the new line's place was taken at the end of the table
    FIND_HIGHLIGHT = 1u << 9,    // a found text is highlighted
    IN_DATA_AREA = 1u << 10,     // the data area has the keyboard
    LEAVE_LINE = 1u << 13,       // the data area is leaving the current line (adding ends)
    TEXT_MODIFIED = 1u << 14,    // the stored text has been changed
    LINE_CHANGED = 1u << 15,     // the working copy differs from the stored line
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

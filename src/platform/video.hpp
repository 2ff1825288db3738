#pragma once
// Text-mode video memory and the adapter's registers as the editor sees them.
#include <array>
#include <cstdint>
#include <span>

namespace talvek::platform {

inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;
inline constexpr int screen_cells = screen_rows * screen_columns;
inline constexpr int video_bytes = screen_cells * 2;
// Putting the cursor on this row hides it.
inline constexpr int hidden_cursor_row = 30;

struct CursorPosition {
    int row = 0;
    int column = 0;
    friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

// Start and end scan lines of the hardware cursor.
struct CursorShape {
    std::uint8_t start = 6;
    std::uint8_t end = 7;
    friend bool operator==(const CursorShape&, const CursorShape&) = default;
};

// Video memory (character then attribute for each cell, row-major) plus the cursor, border colour,
// video mode and display combination code. Both machines own one; the terminal draws it.
class Video {
public:
    Video(std::uint8_t mode, std::uint8_t display_code) : mode_(mode), display_code_(display_code) {}

    std::span<std::uint8_t, video_bytes> memory() { return memory_; }
    std::span<const std::uint8_t, video_bytes> memory() const { return memory_; }

    std::uint8_t character(int row, int column) const { return memory_[offset(row, column)]; }
    std::uint8_t attribute(int row, int column) const { return memory_[offset(row, column) + 1]; }
    void put(int row, int column, std::uint8_t character, std::uint8_t attribute) {
        memory_[offset(row, column)] = character;
        memory_[offset(row, column) + 1] = attribute;
    }
    void put_character(int row, int column, std::uint8_t character) { memory_[offset(row, column)] = character; }

    void set_cursor(CursorPosition position) { cursor_ = position; }
    CursorPosition cursor() const { return cursor_; }
    bool cursor_visible() const {
        return cursor_.row >= 0 && cursor_.row < screen_rows && cursor_.column >= 0 && cursor_.column < screen_columns;
    }
    void set_cursor_shape(CursorShape shape) { shape_ = shape; }
    CursorShape cursor_shape() const { return shape_; }
    // A block cursor, as insert mode shows it.
    bool block_cursor() const { return shape_.start == 0; }

    void set_border(std::uint8_t colour) { border_ = colour; }
    std::uint8_t border() const { return border_; }

    std::uint8_t mode() const { return mode_; }
    std::uint8_t display_combination_code() const { return display_code_; }

    static constexpr int offset(int row, int column) { return (row * screen_columns + column) * 2; }

private:
    std::array<std::uint8_t, video_bytes> memory_{};
    CursorPosition cursor_{};
    CursorShape shape_{};
    std::uint8_t border_ = 0;
    std::uint8_t mode_;
    std::uint8_t display_code_;
};

}  // namespace talvek::platform

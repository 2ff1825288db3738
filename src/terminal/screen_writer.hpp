#pragma once
// What goes to the terminal to show video memory: the writer keeps a model of what the terminal
// shows (its cells, rendition and cursor) and turns a new frame into the shortest bytes it
// finds that bring the terminal there. Pure: bytes out, nothing written, so every byte it sends
// can be pinned by a test.
#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/video.hpp"
#include "terminal/cell_look.hpp"
#include "terminal/terminal_codes.hpp"

namespace talvek::terminal {

// One frame to show: video memory, the cursor and the border colour.
struct Frame {
    std::span<const std::uint8_t, platform::video_bytes> memory;
    platform::CursorPosition cursor{};
    bool cursor_visible = false;
    std::uint8_t border = 0;
};

// A rendition: colours and attributes, and whether the line-drawing set is selected.
struct Pen {
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool underline = false;
    bool reverse = false;
    bool line_drawing = false;
    friend bool operator==(const Pen&, const Pen&) = default;
};

class ScreenWriter {
public:
    // `rows` x `columns` is the terminal's size, at least 25 x 80.
    ScreenWriter(codes::Capabilities capabilities, ColourDepth depth, Charset charset, int rows, int columns);

    // The terminal has a new size; the next update clears it and draws everything.
    void resize(int rows, int columns);
    // What the terminal shows is unknown; the next update clears it and draws everything.
    void forget();

    // The bytes that bring the terminal from what it shows to `frame`: only the cells that
    // changed, each rendition change once, the shortest cursor moves, and the cursor left where
    // the frame has it.
    std::string update(const Frame& frame);
    // Clears the terminal and shows `text` at the top left, the cursor hidden; the next update
    // draws everything again.
    std::string notice(std::string_view text);
    // The plain rendition, the cursor shown at the top left: as the terminal library left it.
    std::string leave();

private:
    // What the terminal shows, as far as this writer knows.
    struct Shown {
        std::array<std::uint8_t, platform::video_bytes> cells{};
        std::bitset<platform::screen_cells> stale;  // cells to draw whatever they hold
        bool cells_known = false;
        std::optional<Pen> pen;
        std::optional<platform::CursorPosition> cursor;  // none: a wrap may be pending
        int border = -1;
        int visibility = -1;
    };
    struct Look {
        Pen pen;
        std::string_view text;
    };
    class Plan;

    Look look(std::uint8_t code, std::uint8_t attribute) const;
    Look border_look(std::uint8_t border) const;
    std::string pen_change(const std::optional<Pen>& from, const Pen& to) const;
    std::string cursor_move(const std::optional<platform::CursorPosition>& from, platform::CursorPosition to) const;
    // The moves for this size, expanded once: expanding a capability costs more than the
    // rest of a small update.
    void expand_moves();
    std::string address_of(platform::CursorPosition to) const;

    codes::Capabilities codes_;
    ColourDepth depth_;
    int rows_;
    int columns_;
    bool sgr0_ends_line_drawing_;
    bool use_saved_cursor_;
    std::array<std::string, 256> texts_;       // the glyph of each code, as the terminal takes it
    std::array<bool, 256> line_drawing_{};     // ... from the line-drawing set
    std::array<CellColours, 256> colours_{};   // the colours of each attribute
    std::array<std::string, 256> foreground_;  // setaf for each colour number
    std::array<std::string, 256> background_;  // setab for each colour number
    std::vector<std::string> right_, left_, up_, down_, column_;  // cuf, cub, cuu, cud by count; hpa
    mutable std::vector<std::string> address_;  // cup by cell, expanded when first needed
    std::vector<int> changes_;                  // the cells an update looks at: those that differ
    Shown shown_;
};

}  // namespace talvek::terminal

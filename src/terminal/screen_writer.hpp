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
#include <unordered_map>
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

// One capability expanded for each count from `first` to `counts - 1`, each the first time it is
// wanted: expanding costs more than the rest of a small update, and most counts never are.
// "" outside that range and where the capability is empty; else `prefix` and the expansion.
class CountedMoves {
public:
    CountedMoves() = default;
    CountedMoves(std::string capability, int first, int counts, std::string prefix = {});
    // Inline: a cursor move weighs several of these, for every move of a frame.
    const std::string& operator[](int count) const {
        const auto at = static_cast<std::size_t>(count - first_);
        if (at < expanded_.size() && expanded_[at]) return *expanded_[at];
        return expand(count);
    }

private:
    const std::string& expand(int count) const;

    std::string capability_;
    std::string prefix_;
    int first_ = 0;
    // By count - first; none until first wanted. The flag beside the string: one cache line a look.
    mutable std::vector<std::optional<std::string>> expanded_;
};

class ScreenWriter {
public:
    // `rows` x `columns` is the terminal's size, at least 25 x 80.
    ScreenWriter(codes::Capabilities capabilities, ColourDepth depth, Charset charset, int rows, int columns);

    // The terminal has a new size; the next update clears it and draws everything.
    void resize(int rows, int columns);
    // What the terminal shows is unknown; the next update clears it and draws everything.
    void forget();

    // The bytes that bring the terminal from what it shows to `frame`: rows that moved up or
    // down moved with the terminal's own line scrolling where it has it, then only the cells
    // that changed, each rendition change once, the shortest cursor moves, and the cursor left
    // where the frame has it. The bytes stay as they are until the next update.
    const std::string& update(const Frame& frame);
    // Clears the terminal and shows `text` at the top left, the cursor hidden; the next update
    // draws everything again.
    std::string notice(std::string_view text);
    // The plain rendition, the cursor shown at the top left: as the terminal library left it.
    std::string leave();

private:
    // What the terminal shows, as far as this writer knows. There is one: an update changes it
    // as it writes the bytes.
    struct Shown {
        std::array<std::uint8_t, platform::video_bytes> cells{};
        std::array<std::uint8_t, platform::screen_cells> stale{};  // 1: a cell to draw whatever it holds
        std::bitset<platform::screen_rows> stale_rows;      // rows that may hold a stale cell
        std::bitset<platform::screen_rows> border_stale;    // rows whose part past the 80 columns an erase blanked
        // The hash of each row's cells, kept while the row stays as it was when hashed.
        std::array<std::uint64_t, platform::screen_rows> row_hashes{};
        std::bitset<platform::screen_rows> hashed;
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
    // Rows `top` to `bottom` moved by `rows`: up when positive (rows leave at the top and new
    // ones come in at the bottom), down when negative.
    struct Shift {
        int top = 0;
        int bottom = 0;
        int rows = 0;
    };
    class Drawing;

    Look look(std::uint8_t code, std::uint8_t attribute) const;
    Look border_look(std::uint8_t border) const;
    const std::string& pen_change(const std::optional<Pen>& from, const Pen& to) const;
    std::string make_pen_change(const std::optional<Pen>& from, const Pen& to) const;
    std::string_view cursor_move(const std::optional<platform::CursorPosition>& from, platform::CursorPosition to) const;
    // The moves for this size, each expanded when first wanted.
    void expand_moves();
    const std::string& address_of(platform::CursorPosition to) const;

    using Rows = std::bitset<platform::screen_rows>;
    // The rows holding a cell that differs from what the terminal shows, or a stale one.
    Rows changed_rows(const Frame& frame);
    // Whether a row holds a stale cell (each row's flag is kept up to date as it is looked at).
    bool has_stale(std::size_t row);
    // The cells of those rows that differ or are stale, into `changes_`.
    void find_changes(const Frame& frame, const Rows& rows);
    bool worth_saving_cursor(const Frame& frame, bool typed_at_cursor) const;
    std::optional<Shift> best_shift(const Frame& frame, const Rows& changed);
    // The bytes that move a band, and where they leave the cursor.
    struct ShiftBytes {
        std::string bytes;
        platform::CursorPosition cursor{};
    };
    const ShiftBytes& shift_bytes(const Shift& shift) const;
    ShiftBytes make_shift_bytes(const Shift& shift) const;
    void shift_rows(const Frame& frame, const Shift& shift, std::string& bytes);
    // Cells that moved along their row (typing in insert mode, deleting a character, the window
    // scrolled sideways): characters deleted or inserted in the terminal move them.
    void slide_cells(const Frame& frame, const Rows& rows, std::string& bytes);
    void slide_row(const Frame& frame, int row, int first, int cells, std::string& bytes);

    codes::Capabilities codes_;
    ColourDepth depth_;
    int rows_;
    int columns_;
    bool sgr0_ends_line_drawing_;
    bool use_saved_cursor_;
    bool can_shift_;
    // The glyph of each code as the terminal takes it (at most four bytes of UTF-8), packed: a
    // frame's cells read it for every character drawn.
    struct Glyph {
        std::array<char, 7> bytes{};
        std::uint8_t length = 0;
        std::string_view text() const { return {bytes.data(), length}; }
        void set(std::string_view text);
    };
    std::array<Glyph, 256> texts_{};
    std::array<bool, 256> line_drawing_{};     // ... from the line-drawing set
    std::array<Pen, 256> pens_{};              // the rendition of each attribute (no line drawing)
    std::array<bool, 256> invisible_{};        // ... showing nothing of the character
    // Attributes of the same class have the same colours: the unit of drawing colour by colour.
    std::array<std::uint8_t, 256> colour_class_{};
    std::array<bool, 256> blank_{};            // codes that show as a blank
    // The background a blank of each attribute shows, when it shows nothing else (as an erase).
    static constexpr int no_erase = -1000;
    std::array<int, 256> erase_background_{};
    // Whether the cell looks like a blank erased in the background `background`.
    bool erased_as(std::uint8_t code, std::uint8_t attribute, int background) const {
        return (blank_[code] || invisible_[attribute]) && erase_background_[attribute] == background;
    }
    CountedMoves foreground_;                   // setaf for each colour number
    CountedMoves background_;                   // setab for each colour number
    CountedMoves right_, left_, up_, down_, column_;  // cuf, cub, cuu, cud by count; hpa
    CountedMoves home_right_;                         // cr then cuf, by count
    std::vector<std::string> delete_, insert_;                    // dch, ich by count (empty: none)
    mutable std::vector<std::string> address_;  // cup by cell, expanded when first needed
    mutable std::string scratch_;               // cup outside the terminal's size
    mutable std::string combined_;              // a move up or down and then across
    mutable std::unordered_map<std::uint64_t, std::string> pen_changes_;  // by the pair of pens
    mutable std::unordered_map<int, ShiftBytes> shifts_;                  // by region and count
    std::vector<int> changes_;                  // the cells an update looks at: those that differ
    std::vector<int> sorted_changes_;           // ... by colour, as they are drawn
    std::string frame_bytes_;                   // what the last update sends
    Shown shown_;
};

}  // namespace talvek::terminal

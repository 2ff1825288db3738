#include "terminal/screen_writer.hpp"

#include <utility>

namespace talvek::terminal {
namespace {

using platform::CursorPosition;
using platform::screen_columns;
using platform::screen_rows;

std::string utf8(char32_t character) {
    std::string bytes;
    const auto c = static_cast<std::uint32_t>(character);
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        bytes += static_cast<char>(0xC0 | (c >> 6));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes += static_cast<char>(0xE0 | (c >> 12));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (c >> 18));
        bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
    return bytes;
}

// The byte the terminal wants for a line-drawing letter (its "acsc" pairs; the letter itself
// when it names none).
char line_drawing_byte(char letter, std::string_view pairs) {
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        if (pairs[i] == letter) return pairs[i + 1];
    }
    return letter;
}

// A plain character standing in for a line-drawing letter on a terminal without the set.
char without_line_drawing(char letter) {
    switch (letter) {
    case 'q': return '-';
    case 'x': return '|';
    case 'a':
    case '0': return '#';
    case 'l': case 'k': case 'm': case 'j': case 't': case 'u': case 'v': case 'w': case 'n': return '+';
    default: return '?';
    }
}

// The furthest a cursor move writes cells again instead of sending a move.
constexpr int longest_rewrite = 4;

}  // namespace

// One way of bringing the terminal to a frame: the bytes and what the terminal then shows.
// The writer works out more than one and keeps the shortest.
class ScreenWriter::Plan {
public:
    Plan(const ScreenWriter& writer, const Shown& start, const Frame& frame)
        : shown(start), writer_(writer), frame_(frame), changes_(writer.changes_) {}

    // Row by row, top to bottom, then the cursor to its place.
    void draw_in_order() {
        draw_changed_cells();
        draw_border();
        place_cursor();
    }

    // The changed cells from the cursor on first (where typing changes them), then the cursor
    // to its place, saved there with its rendition; the rest drawn, and the cursor brought back
    // with one restore instead of a move and a rendition change. False when there is no rest.
    bool draw_around_saved_cursor() {
        while (shown.cursor && shown.cursor->row < screen_rows && shown.cursor->column < screen_columns &&
               changed(cell_at(*shown.cursor))) {
            draw_cell(cell_at(*shown.cursor));
        }
        place_cursor();
        if (!anything_changed()) return false;
        const auto saved_pen = shown.pen;
        const auto saved_cursor = shown.cursor;
        bytes += writer_.codes_.sc;
        draw_changed_cells();
        draw_border();
        bytes += writer_.codes_.rc;
        shown.pen = saved_pen;
        shown.cursor = saved_cursor;
        return true;
    }

    // The bytes, plus what the next character typed at the cursor would cost in rendition.
    std::size_t score() const {
        std::size_t score = bytes.size();
        if (frame_.cursor_visible && frame_.cursor.row < screen_rows && frame_.cursor.column < screen_columns) {
            score += writer_.pen_change(shown.pen, look_of(cell_at(frame_.cursor)).pen).size();
        }
        return score;
    }

    std::string bytes;
    Shown shown;

private:
    static int cell_at(CursorPosition position) { return position.row * screen_columns + position.column; }

    bool changed(int cell) const {
        const auto at = static_cast<std::size_t>(cell) * 2;
        return shown.stale[static_cast<std::size_t>(cell)] || shown.cells[at] != frame_.memory[at] ||
               shown.cells[at + 1] != frame_.memory[at + 1];
    }

    bool anything_changed() const {
        for (const int cell : changes_) {
            if (changed(cell)) return true;
        }
        return shown.border != frame_.border;
    }

    Look look_of(int cell) const {
        const auto at = static_cast<std::size_t>(cell) * 2;
        return writer_.look(frame_.memory[at], frame_.memory[at + 1]);
    }

    void draw_changed_cells() {
        for (const int cell : changes_) {
            if (changed(cell)) draw_cell(cell);
        }
    }

    // The part of a larger terminal outside the 80 x 25 cells, in the border colour.
    void draw_border() {
        if (shown.border == frame_.border) return;
        const auto look = writer_.border_look(frame_.border);
        for (int row = 0; row < writer_.rows_; ++row) {
            for (int column = row < screen_rows ? screen_columns : 0; column < writer_.columns_; ++column) {
                draw({row, column}, look);
            }
        }
        shown.border = frame_.border;
    }

    void place_cursor() {
        if (frame_.cursor_visible) move_to(frame_.cursor);
    }

    void draw_cell(int cell) {
        draw({cell / screen_columns, cell % screen_columns}, look_of(cell));
        const auto at = static_cast<std::size_t>(cell) * 2;
        shown.cells[at] = frame_.memory[at];
        shown.cells[at + 1] = frame_.memory[at + 1];
        shown.stale.reset(static_cast<std::size_t>(cell));
    }

    void draw(CursorPosition position, const Look& look) {
        // Without the delayed wrap, writing the bottom right cell would scroll the screen.
        const bool bottom_right = position.row == writer_.rows_ - 1 && position.column == writer_.columns_ - 1;
        if (bottom_right && writer_.codes_.am && !writer_.codes_.xenl) return;
        move_to(position);
        bytes += writer_.pen_change(shown.pen, look.pen);
        shown.pen = look.pen;
        bytes += look.text;
        // After the last column the terminal may be waiting to wrap: the next move is absolute.
        if (position.column + 1 < writer_.columns_) shown.cursor = CursorPosition{position.row, position.column + 1};
        else shown.cursor.reset();
    }

    void move_to(CursorPosition to) {
        if (shown.cursor == to) return;
        auto move = writer_.cursor_move(shown.cursor, to);
        if (auto rewrite = rewrite_to(to); rewrite && rewrite->size() < move.size()) move = std::move(*rewrite);
        bytes += move;
        shown.cursor = to;
    }

    // Moving right over a few cells that already show what the frame has, in the rendition
    // the terminal is in: writing them again can be shorter than a move.
    std::optional<std::string> rewrite_to(CursorPosition to) const {
        if (!shown.cursor || !shown.pen || shown.cursor->row != to.row || to.row >= screen_rows) return std::nullopt;
        const int from = shown.cursor->column;
        if (to.column <= from || to.column - from > longest_rewrite || to.column > screen_columns) return std::nullopt;
        std::string text;
        for (int column = from; column < to.column; ++column) {
            const int cell = to.row * screen_columns + column;
            if (changed(cell)) return std::nullopt;
            const auto look = look_of(cell);
            if (look.pen != *shown.pen) return std::nullopt;
            text += look.text;
        }
        return text;
    }

    const ScreenWriter& writer_;
    const Frame& frame_;
    const std::vector<int>& changes_;  // in row order; drawing one makes it unchanged
};

ScreenWriter::ScreenWriter(codes::Capabilities capabilities, ColourDepth depth, Charset charset, int rows, int columns)
    : codes_(std::move(capabilities)), depth_(depth), rows_(rows), columns_(columns) {
    sgr0_ends_line_drawing_ = codes_.rmacs.empty() || codes_.sgr0.find(codes_.rmacs) != std::string::npos;
    use_saved_cursor_ = codes::restore_brings_back_rendition(codes_);
    for (int code = 0; code < 256; ++code) {
        const auto index = static_cast<std::size_t>(code);
        const auto glyph = cell_glyph(static_cast<std::uint8_t>(code), charset);
        if (!glyph.line_drawing) {
            texts_[index] = utf8(glyph.character);
            continue;
        }
        const auto letter = static_cast<char>(glyph.character);
        if (codes_.smacs.empty()) {
            texts_[index] = std::string(1, without_line_drawing(letter));
        } else {
            texts_[index] = std::string(1, line_drawing_byte(letter, codes_.acsc));
            line_drawing_[index] = true;
        }
    }
    for (int attribute = 0; attribute < 256; ++attribute) {
        colours_[static_cast<std::size_t>(attribute)] = cell_colours(static_cast<std::uint8_t>(attribute), depth);
    }
    expand_moves();
    if (depth != ColourDepth::monochrome) {
        for (int colour = 0; colour < 256; ++colour) {
            foreground_[static_cast<std::size_t>(colour)] = codes::expand(codes_.setaf, colour);
            background_[static_cast<std::size_t>(colour)] = codes::expand(codes_.setab, colour);
        }
    }
}

void ScreenWriter::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    expand_moves();
    forget();
}

void ScreenWriter::forget() {
    const int visibility = shown_.visibility;
    shown_ = Shown{};
    shown_.visibility = visibility;
}

std::string ScreenWriter::update(const Frame& frame) {
    std::string prologue;
    if (!shown_.cells_known) {
        prologue = pen_change(std::nullopt, Pen{}) + codes_.clear;
        shown_.pen = Pen{};
        shown_.cursor = CursorPosition{0, 0};
        shown_.stale.set();
        shown_.cells_known = true;
        shown_.border = -1;
    }
    changes_.clear();
    for (int cell = 0; cell < platform::screen_cells; ++cell) {
        const auto at = static_cast<std::size_t>(cell) * 2;
        if (shown_.stale[static_cast<std::size_t>(cell)] || shown_.cells[at] != frame.memory[at] ||
            shown_.cells[at + 1] != frame.memory[at + 1]) {
            changes_.push_back(cell);
        }
    }
    if (!frame.cursor_visible && shown_.visibility != 0) {
        prologue += codes_.civis;
        shown_.visibility = 0;
    }
    Plan in_order(*this, shown_, frame);
    in_order.draw_in_order();
    const Plan* best = &in_order;
    std::optional<Plan> around;
    if (use_saved_cursor_ && frame.cursor_visible) {
        around.emplace(*this, shown_, frame);
        if (!around->draw_around_saved_cursor() || around->score() >= in_order.score()) around.reset();
        else best = &*around;
    }
    shown_ = best->shown;
    std::string bytes = prologue + best->bytes;
    if (frame.cursor_visible && shown_.visibility != 1) {
        bytes += codes_.cnorm;
        shown_.visibility = 1;
    }
    return bytes;
}

std::string ScreenWriter::notice(std::string_view text) {
    std::string bytes = pen_change(std::nullopt, Pen{}) + codes_.clear;
    bytes += text;
    if (shown_.visibility != 0) bytes += codes_.civis;
    forget();
    shown_.visibility = 0;
    return bytes;
}

std::string ScreenWriter::leave() {
    std::string bytes = pen_change(std::nullopt, Pen{}) + codes_.cnorm + address_of({0, 0});
    forget();
    shown_.visibility = 1;
    return bytes;
}

ScreenWriter::Look ScreenWriter::look(std::uint8_t code, std::uint8_t attribute) const {
    const auto& colours = colours_[attribute];
    Pen pen{colours.foreground, colours.background, colours.bold, colours.underline, colours.reverse, false};
    if (colours.invisible) return {pen, " "};
    pen.line_drawing = line_drawing_[code];
    return {pen, texts_[code]};
}

ScreenWriter::Look ScreenWriter::border_look(std::uint8_t border) const {
    const auto attribute = depth_ == ColourDepth::monochrome ? std::uint8_t{0x07} : static_cast<std::uint8_t>((border & 0x0F) << 4);
    return look(' ', attribute);
}

std::string ScreenWriter::pen_change(const std::optional<Pen>& from, const Pen& to) const {
    if (from && *from == to) return {};
    Pen now = from.value_or(Pen{});
    std::string pieces;
    // Attributes can only be turned off all together; an unknown rendition is reset too.
    const bool reset = !from || (now.bold && !to.bold) || (now.underline && !to.underline) ||
                       (now.reverse && !to.reverse) || (now.foreground >= 0 && to.foreground < 0) ||
                       (now.background >= 0 && to.background < 0);
    if (reset) {
        pieces += codes_.sgr0;
        const bool line_drawing_stays = !sgr0_ends_line_drawing_ && (!from || now.line_drawing);
        now = Pen{};
        now.line_drawing = line_drawing_stays;
    }
    if (to.bold && !now.bold) pieces += codes_.bold;
    if (to.underline && !now.underline) pieces += codes_.smul;
    if (to.reverse && !now.reverse) pieces += codes_.rev;
    if (to.foreground >= 0 && to.foreground != now.foreground) pieces += foreground_[static_cast<std::size_t>(to.foreground & 0xFF)];
    if (to.background >= 0 && to.background != now.background) pieces += background_[static_cast<std::size_t>(to.background & 0xFF)];
    if (to.line_drawing != now.line_drawing) pieces += to.line_drawing ? codes_.smacs : codes_.rmacs;
    return codes::join_renditions(pieces);
}

void ScreenWriter::expand_moves() {
    const auto by_count = [](const std::string& capability, int counts) {
        std::vector<std::string> expanded(static_cast<std::size_t>(counts));
        for (int count = 1; count < counts; ++count) expanded[static_cast<std::size_t>(count)] = codes::expand(capability, count);
        return expanded;
    };
    right_ = by_count(codes_.cuf, columns_);
    left_ = by_count(codes_.cub, columns_);
    up_ = by_count(codes_.cuu, rows_);
    down_ = by_count(codes_.cud, rows_);
    column_.assign(static_cast<std::size_t>(columns_), std::string());
    for (int column = 0; column < columns_; ++column) column_[static_cast<std::size_t>(column)] = codes::expand(codes_.hpa, column);
    address_.assign(static_cast<std::size_t>(rows_ * columns_), std::string());
}

std::string ScreenWriter::address_of(CursorPosition to) const {
    if (to.row < 0 || to.row >= rows_ || to.column < 0 || to.column >= columns_) return codes::expand(codes_.cup, to.row, to.column);
    auto& address = address_[static_cast<std::size_t>(to.row * columns_ + to.column)];
    if (address.empty()) address = codes::expand(codes_.cup, to.row, to.column);
    return address;
}

std::string ScreenWriter::cursor_move(const std::optional<CursorPosition>& from, CursorPosition to) const {
    if (from == to) return {};
    const std::string address = address_of(to);
    const std::string* best = &address;
    const auto consider = [&best](const std::string& candidate) {
        if (!candidate.empty() && candidate.size() < best->size()) best = &candidate;
    };
    if (!from) return *best;
    static const std::string none;
    const auto at = [](const std::vector<std::string>& moves, int count) -> const std::string& {
        return count >= 0 && static_cast<std::size_t>(count) < moves.size() ? moves[static_cast<std::size_t>(count)] : none;
    };
    if (from->row == to.row) {
        const int distance = to.column - from->column;
        if (distance > 0) consider(at(right_, distance));
        if (distance < 0) consider(at(left_, -distance));
        if (distance == -1) consider(codes_.cub1);
        consider(at(column_, to.column));
        if (to.column == 0) consider(codes_.cr);
        else if (!codes_.cr.empty() && !at(right_, to.column).empty() &&
                 codes_.cr.size() + at(right_, to.column).size() < best->size()) {
            return codes_.cr + at(right_, to.column);
        }
    } else if (from->column == to.column) {
        const int distance = to.row - from->row;
        consider(distance > 0 ? at(down_, distance) : at(up_, -distance));
    }
    return *best;
}

}  // namespace talvek::terminal

#include "terminal/screen_writer.hpp"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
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

// `count` times the one-step capability `one` or the counted `counted` for `count`, whichever is
// shorter (the repeated one on a tie); "" when the terminal has neither.
std::string shorter_of(const std::string& one, const std::string& counted, int count) {
    std::string with_count = codes::expand(counted, count);
    std::string ones;
    if (!one.empty()) {
        for (int i = 0; i < count; ++i) ones += one;
    }
    if (with_count.empty() || (!ones.empty() && ones.size() <= with_count.size())) return ones;
    return with_count;
}

// The furthest a cursor move writes cells again instead of sending a move.
constexpr int longest_rewrite = 4;

// A row moved by fewer than this many rows' worth of changed cells is simply drawn: the
// scrolling bytes would cost about as much.
constexpr int least_rows_saved = 2;

// A row that differs from a moved row in no more cells than this moves with it.
constexpr int most_cells_differing = 12;

// A row's cells slide by at most this many along it; the changed stretch must be this long for a
// slide to pay for its bytes.
constexpr int most_cells_slid = 4;
constexpr int least_cells_slid = 8;

// The most colours a frame's changes are drawn in colour by colour; beyond that, in row order.
constexpr std::size_t most_colour_groups = 8;

constexpr std::size_t row_bytes = static_cast<std::size_t>(screen_columns) * 2;

std::uint64_t row_hash(const std::uint8_t* row) {
    std::uint64_t hash = 0x9E3779B97F4A7C15ULL;
    for (std::size_t at = 0; at < row_bytes; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, row + at, 8);
        hash = (hash ^ word) * 0x100000001B3ULL;
        hash ^= hash >> 29;
    }
    return hash;
}

// Of four cells (two bytes each, read as one word), those that differ between `a` and `b`: bit i
// for cell i.
unsigned differing_of_four(std::uint64_t a, std::uint64_t b) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t low_bits = 0x7FFF7FFF7FFF7FFFULL;
        const std::uint64_t x = a ^ b;
        // The top bit of each 16-bit lane, set where the lane is not zero.
        const std::uint64_t lanes = (((x & low_bits) + low_bits) | x) & ~low_bits;
        return static_cast<unsigned>(((lanes >> 15) & 1) | ((lanes >> 30) & 2) | ((lanes >> 45) & 4) | ((lanes >> 60) & 8));
    } else {
        unsigned cells = 0;
        for (unsigned cell = 0; cell < 4; ++cell) cells |= (((a ^ b) >> (48 - 16 * cell)) & 0xFFFF) != 0 ? 1u << cell : 0u;
        return cells;
    }
}

// Of the four stale flags from `flags` on, those set: bit i for flag i.
unsigned stale_of_four(const std::uint8_t* flags) {
    unsigned cells = 0;
    for (unsigned cell = 0; cell < 4; ++cell) cells |= flags[cell] != 0 ? 1u << cell : 0u;
    return cells;
}

// Whether any of `count` flags from `from` on is set, eight at a time.
bool any_set(const std::uint8_t* from, std::size_t count) {
    std::uint64_t any = 0;
    std::size_t at = 0;
    for (; at + 8 <= count; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, from + at, 8);
        any |= word;
    }
    for (; at < count; ++at) any |= from[at];
    return any != 0;
}

std::uint64_t packed(const Pen& pen) {
    return static_cast<std::uint64_t>((pen.foreground + 1) & 0x1FF) |
           static_cast<std::uint64_t>((pen.background + 1) & 0x1FF) << 9 |
           static_cast<std::uint64_t>(pen.bold) << 18 | static_cast<std::uint64_t>(pen.underline) << 19 |
           static_cast<std::uint64_t>(pen.reverse) << 20 | static_cast<std::uint64_t>(pen.line_drawing) << 21;
}

// A blank in this rendition looks like a cell an erase left: nothing but the background shows.
bool erase_shows_as(const Pen& pen) { return !pen.underline && !pen.reverse; }

}  // namespace

// Drawing one frame on what the terminal shows: each cell drawn changes the writer's model at
// once, so the model is never copied.
class ScreenWriter::Drawing {
public:
    Drawing(ScreenWriter& writer, const Frame& frame, std::string& bytes)
        : bytes_(bytes), shown_(writer.shown_), writer_(writer), frame_(frame) {}

    // The changed cells, then the cursor to its place; the colours of the cursor's cell last,
    // so that typing there needs no change of rendition.
    void in_order() {
        std::optional<std::uint8_t> last;
        if (frame_.cursor_visible && frame_.cursor.row < screen_rows && frame_.cursor.column < screen_columns)
            last = class_of(cell_at(frame_.cursor));
        draw_changed_cells(last);
        draw_border();
        place_cursor();
    }

    // The changed cells from the cursor on first (where typing changes them) when asked, then the cursor
    // to its place, saved there with its rendition; the rest drawn, and the cursor brought back
    // with one restore instead of a move and a rendition change.
    void around_saved_cursor(bool cells_at_cursor_first) {
        while (cells_at_cursor_first && shown_.cursor && shown_.cursor->row < screen_rows && shown_.cursor->column < screen_columns &&
               changed(cell_at(*shown_.cursor))) {
            draw_cell(cell_at(*shown_.cursor));
        }
        place_cursor();
        take_cursor_colours();
        const auto saved_pen = shown_.pen;
        const auto saved_cursor = shown_.cursor;
        bytes_ += writer_.codes_.sc;
        draw_changed_cells(std::nullopt);
        draw_border();
        bytes_ += writer_.codes_.rc;
        shown_.pen = saved_pen;
        shown_.cursor = saved_cursor;
    }

private:
    // The restore brings back the rendition saved with the cursor: saved in the colours of the
    // cursor's cell, typing there and the next frame's first cells in them need no change.
    // Taken only when some changed cell needs those colours anyway.
    void take_cursor_colours() {
        const Pen wanted = look_of(cell_at(frame_.cursor)).pen;
        if (shown_.pen && *shown_.pen == wanted) return;
        const std::uint8_t colour = class_of(cell_at(frame_.cursor));
        for (const int cell : writer_.changes_) {
            if (class_of(cell) == colour && changed(cell)) {
                bytes_ += writer_.pen_change(shown_.pen, wanted);
                shown_.pen = wanted;
                return;
            }
        }
    }

    static int cell_at(CursorPosition position) { return position.row * screen_columns + position.column; }

    bool changed(int cell) const {
        const auto at = static_cast<std::size_t>(cell) * 2;
        return shown_.stale[static_cast<std::size_t>(cell)] != 0 || shown_.cells[at] != frame_.memory[at] ||
               shown_.cells[at + 1] != frame_.memory[at + 1];
    }

    Look look_of(int cell) const {
        const auto at = static_cast<std::size_t>(cell) * 2;
        return writer_.look(frame_.memory[at], frame_.memory[at + 1]);
    }

    std::uint8_t class_of(int cell) const { return writer_.colour_class_[frame_.memory[static_cast<std::size_t>(cell) * 2 + 1]]; }

    // Colour by colour, each in row order: with 256-colour codes a change of colour costs two
    // or three times a cursor move, and a screen of line numbers beside text would otherwise
    // change colour twice a row. The colours the terminal is in come first, `last` last; the
    // line-drawing set is switched within a colour as the cells need it.
    void draw_changed_cells(std::optional<std::uint8_t> last) {
        std::array<int, most_colour_groups> colours;
        std::size_t count = 0;
        for (const int cell : writer_.changes_) {
            const int colour = class_of(cell);
            if (std::find(colours.begin(), colours.begin() + static_cast<std::ptrdiff_t>(count), colour) !=
                    colours.begin() + static_cast<std::ptrdiff_t>(count) ||
                !changed(cell))
                continue;
            if (count == colours.size()) {
                draw_in_row_order();
                return;
            }
            colours[count++] = colour;
        }
        const auto group = colours.begin();
        const auto end = colours.begin() + static_cast<std::ptrdiff_t>(count);
        if (last) {
            const auto at = std::find(group, end, *last);
            if (at != end) std::rotate(at, at + 1, end);
        }
        if (shown_.pen) {
            const Pen now = colours_of(*shown_.pen);
            const auto at = std::find_if(group, end, [&](int colour) { return writer_.pens_[static_cast<std::size_t>(colour)] == now; });
            if (at != end) std::rotate(group, at, at + 1);
        }
        // The changes sorted by colour in that order, each colour's in row order.
        std::array<std::size_t, most_colour_groups + 1> starts{};
        std::array<std::uint8_t, 256> group_of_class;
        group_of_class.fill(static_cast<std::uint8_t>(count));
        for (std::size_t i = 0; i < count; ++i) group_of_class[static_cast<std::size_t>(colours[i])] = static_cast<std::uint8_t>(i);
        const auto group_of = [&](int cell) -> std::size_t { return group_of_class[class_of(cell)]; };
        auto& sorted = writer_.sorted_changes_;
        sorted.resize(writer_.changes_.size());
        for (const int cell : writer_.changes_) ++starts[group_of(cell)];
        std::size_t total = 0;
        for (auto& start : starts) total += std::exchange(start, total);
        for (const int cell : writer_.changes_) sorted[starts[group_of(cell)]++] = cell;
        for (const int cell : sorted) {
            if (changed(cell)) draw_cell(cell);
        }
    }

    void draw_in_row_order() {
        for (const int cell : writer_.changes_) {
            if (changed(cell)) draw_cell(cell);
        }
    }

    static Pen colours_of(Pen pen) {
        pen.line_drawing = false;
        return pen;
    }

    // The part of a larger terminal outside the 80 x 25 cells, in the border colour: all of it
    // when the colour changed, else the rows an erase blanked.
    void draw_border() {
        const bool all = shown_.border != frame_.border;
        if (!all && shown_.border_stale.none()) return;
        const auto look = writer_.border_look(frame_.border);
        for (int row = 0; row < writer_.rows_; ++row) {
            if (!all && (row >= screen_rows || !shown_.border_stale[static_cast<std::size_t>(row)])) continue;
            for (int column = row < screen_rows ? screen_columns : 0; column < writer_.columns_; ++column) {
                draw({row, column}, look);
            }
        }
        shown_.border = frame_.border;
        shown_.border_stale.reset();
    }

    void place_cursor() {
        if (frame_.cursor_visible) move_to(frame_.cursor);
    }

    void draw_cell(int cell) {
        draw({cell / screen_columns, cell % screen_columns}, look_of(cell));
        const auto at = static_cast<std::size_t>(cell) * 2;
        shown_.cells[at] = frame_.memory[at];
        shown_.cells[at + 1] = frame_.memory[at + 1];
        shown_.stale[static_cast<std::size_t>(cell)] = 0;
        shown_.hashed[static_cast<std::size_t>(cell / screen_columns)] = false;
    }

    void draw(CursorPosition position, const Look& look) {
        // Without the delayed wrap, writing the bottom right cell would scroll the screen.
        const bool bottom_right = position.row == writer_.rows_ - 1 && position.column == writer_.columns_ - 1;
        if (bottom_right && writer_.codes_.am && !writer_.codes_.xenl) return;
        move_to(position);
        if (!shown_.pen || *shown_.pen != look.pen) {
            bytes_ += writer_.pen_change(shown_.pen, look.pen);
            shown_.pen = look.pen;
        }
        bytes_ += look.text;
        // After the last column the terminal may be waiting to wrap: the next move is absolute.
        if (position.column + 1 < writer_.columns_) shown_.cursor = CursorPosition{position.row, position.column + 1};
        else shown_.cursor.reset();
    }

    void move_to(CursorPosition to) {
        if (shown_.cursor == to) return;
        const auto move = writer_.cursor_move(shown_.cursor, to);
        if (!rewrite_to(to, move.size())) bytes_ += move;
        shown_.cursor = to;
    }

    // Moving right over a few cells that already show what the frame has, in the rendition
    // the terminal is in: writing them again can be shorter than a move. True when written.
    bool rewrite_to(CursorPosition to, std::size_t move_length) {
        if (!shown_.cursor || !shown_.pen || shown_.cursor->row != to.row || to.row >= screen_rows) return false;
        const int from = shown_.cursor->column;
        if (to.column <= from || to.column - from > longest_rewrite || to.column > screen_columns) return false;
        std::size_t length = 0;
        for (int column = from; column < to.column; ++column) {
            const int cell = to.row * screen_columns + column;
            if (changed(cell)) return false;
            const auto look = look_of(cell);
            if (look.pen != *shown_.pen) return false;
            length += look.text.size();
        }
        if (length >= move_length) return false;
        for (int column = from; column < to.column; ++column) bytes_ += look_of(to.row * screen_columns + column).text;
        return true;
    }

    std::string& bytes_;
    Shown& shown_;
    ScreenWriter& writer_;
    const Frame& frame_;
};

ScreenWriter::ScreenWriter(codes::Capabilities capabilities, ColourDepth depth, Charset charset, int rows, int columns)
    : codes_(std::move(capabilities)), depth_(depth), rows_(rows), columns_(columns) {
    sgr0_ends_line_drawing_ = codes_.rmacs.empty() || codes_.sgr0.find(codes_.rmacs) != std::string::npos;
    use_saved_cursor_ = codes::restore_brings_back_rendition(codes_);
    const bool by_lines = (!codes_.dl.empty() || !codes_.dl1.empty()) && (!codes_.il.empty() || !codes_.il1.empty());
    const bool by_region = !codes_.csr.empty() && (!codes_.ind.empty() || !codes_.indn.empty()) &&
                           (!codes_.ri.empty() || !codes_.rin.empty());
    can_shift_ = by_lines || by_region;
    const auto by_count = [](const std::string& one, const std::string& counted) {
        std::vector<std::string> strings(most_cells_slid + 1);
        for (int count = 1; count <= most_cells_slid; ++count) strings[static_cast<std::size_t>(count)] = shorter_of(one, counted, count);
        return strings;
    };
    delete_ = by_count(codes_.dch1, codes_.dch);
    insert_ = by_count(codes_.ich1, codes_.ich);
    for (int code = 0; code < 256; ++code) {
        const auto index = static_cast<std::size_t>(code);
        const auto glyph = cell_glyph(static_cast<std::uint8_t>(code), charset);
        if (!glyph.line_drawing) {
            texts_[index].set(utf8(glyph.character));
            continue;
        }
        const auto letter = static_cast<char>(glyph.character);
        if (codes_.smacs.empty()) {
            texts_[index].set(std::string(1, without_line_drawing(letter)));
        } else {
            texts_[index].set(std::string(1, line_drawing_byte(letter, codes_.acsc)));
            line_drawing_[index] = true;
        }
    }
    for (std::size_t attribute = 0; attribute < 256; ++attribute) {
        const auto colours = cell_colours(static_cast<std::uint8_t>(attribute), depth);
        pens_[attribute] = Pen{colours.foreground, colours.background, colours.bold, colours.underline, colours.reverse, false};
        invisible_[attribute] = colours.invisible;
        // A class is named by its first attribute, whose rendition stands for all of them.
        colour_class_[attribute] = static_cast<std::uint8_t>(attribute);
        for (std::size_t first = 0; first < attribute; ++first) {
            if (pens_[first] == pens_[attribute]) {
                colour_class_[attribute] = static_cast<std::uint8_t>(first);
                break;
            }
        }
    }
    for (std::size_t code = 0; code < 256; ++code) blank_[code] = texts_[code].text() == " ";
    for (std::size_t attribute = 0; attribute < 256; ++attribute) {
        erase_background_[attribute] = erase_shows_as(pens_[attribute]) ? pens_[attribute].background : no_erase;
    }
    expand_moves();
    // Room for what most frames send, so that the bytes are not moved as they grow.
    frame_bytes_.reserve(1024);
    if (depth != ColourDepth::monochrome) {
        foreground_ = CountedMoves(codes_.setaf, 0, 256);
        background_ = CountedMoves(codes_.setab, 0, 256);
    }
}

void ScreenWriter::Glyph::set(std::string_view text) {
    length = static_cast<std::uint8_t>(std::min(text.size(), bytes.size()));
    std::copy_n(text.begin(), length, bytes.begin());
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

const std::string& ScreenWriter::update(const Frame& frame) {
    // One buffer for every frame: no allocation a key, and its room stays for the largest frame.
    std::string& bytes = frame_bytes_;
    bytes.clear();
    if (!shown_.cells_known) {
        bytes.assign(pen_change(std::nullopt, Pen{})).append(codes_.clear);
        shown_.pen = Pen{};
        shown_.cursor = CursorPosition{0, 0};
        shown_.stale.fill(1);
        shown_.stale_rows.set();
        shown_.border_stale.reset();
        shown_.cells_known = true;
        shown_.border = -1;
    }
    if (!frame.cursor_visible && shown_.visibility != 0) {
        bytes += codes_.civis;
        shown_.visibility = 0;
    }
    Rows rows = changed_rows(frame);
    // Where a move of rows left the cursor, nothing was typed.
    bool typed_at_cursor = true;
    if (const auto shift = best_shift(frame, rows)) {
        shift_rows(frame, *shift, bytes);
        rows = changed_rows(frame);
        typed_at_cursor = false;
    }
    if (shown_.cells_known) slide_cells(frame, rows, bytes);
    find_changes(frame, rows);
    Drawing drawing(*this, frame, bytes);
    if (worth_saving_cursor(frame, typed_at_cursor)) drawing.around_saved_cursor(typed_at_cursor);
    else drawing.in_order();
    if (frame.cursor_visible && shown_.visibility != 1) {
        bytes += codes_.cnorm;
        shown_.visibility = 1;
    }
    return bytes;
}

// A row at a time: most of an update's frame is unchanged.
ScreenWriter::Rows ScreenWriter::changed_rows(const Frame& frame) {
    Rows rows;
    for (std::size_t row = 0; row < static_cast<std::size_t>(screen_rows); ++row) {
        rows[row] = has_stale(row) ||
                    std::memcmp(shown_.cells.data() + row * row_bytes, frame.memory.data() + row * row_bytes, row_bytes) != 0;
    }
    return rows;
}

bool ScreenWriter::has_stale(std::size_t row) {
    if (!shown_.stale_rows[row]) return false;
    if (any_set(shown_.stale.data() + row * screen_columns, screen_columns)) return true;
    shown_.stale_rows[row] = false;
    return false;
}

// Four cells at a time, told apart by bits.
void ScreenWriter::find_changes(const Frame& frame, const Rows& rows) {
    changes_.clear();
    const std::uint8_t* shown = shown_.cells.data();
    const std::uint8_t* now = frame.memory.data();
    for (int row = 0; row < screen_rows; ++row) {
        if (!rows[static_cast<std::size_t>(row)]) continue;
        const int row_start = row * screen_columns;
        const bool any_stale = has_stale(static_cast<std::size_t>(row));
        for (int first = row_start; first < row_start + screen_columns; first += 4) {
            const auto at = static_cast<std::size_t>(first) * 2;
            std::uint64_t was;
            std::uint64_t is;
            std::memcpy(&was, shown + at, 8);
            std::memcpy(&is, now + at, 8);
            const unsigned stale = any_stale ? stale_of_four(shown_.stale.data() + first) : 0;
            if (was == is && stale == 0) continue;
            for (unsigned cells = differing_of_four(was, is) | stale; cells != 0; cells &= cells - 1)
                changes_.push_back(first + std::countr_zero(cells));
        }
    }
}

// Saving the cursor pays where something beyond the cells at the cursor changes: typing
// changes the cell there and the column indicator far away.
bool ScreenWriter::worth_saving_cursor(const Frame& frame, bool typed_at_cursor) const {
    if (!use_saved_cursor_ || !frame.cursor_visible || frame.cursor.row >= screen_rows ||
        frame.cursor.column >= screen_columns)
        return false;
    std::size_t at_cursor = 0;
    if (typed_at_cursor && shown_.cursor && shown_.cursor->row < screen_rows && shown_.cursor->column < screen_columns) {
        const int cursor = shown_.cursor->row * screen_columns + shown_.cursor->column;
        const int row_end = (shown_.cursor->row + 1) * screen_columns;
        auto next = std::lower_bound(changes_.begin(), changes_.end(), cursor);
        for (int cell = cursor; next != changes_.end() && *next == cell && cell < row_end; ++next, ++cell) ++at_cursor;
    }
    return changes_.size() > at_cursor || shown_.border != frame.border || shown_.border_stale.any();
}

// The move of a band of rows that saves the most rows from being drawn: rows of the frame that
// equal rows the terminal shows a few rows further down (or up).
std::optional<ScreenWriter::Shift> ScreenWriter::best_shift(const Frame& frame, const Rows& changed_row) {
    if (!can_shift_ || !shown_.cells_known) return std::nullopt;
    if (changed_row.count() < static_cast<std::size_t>(least_rows_saved + 1)) return std::nullopt;
    // The rows the terminal shows by their hashes, in a table of open addressing (a slot holds
    // the row number + 1; 0 marks it free).
    constexpr std::size_t slots = 64;
    std::array<std::uint64_t, slots> hashes{};
    std::array<std::uint8_t, slots> shown_row{};
    std::array<bool, screen_rows> known{};
    for (std::size_t r = 0; r < static_cast<std::size_t>(screen_rows); ++r) {
        known[r] = !has_stale(r);
        if (!known[r]) continue;
        if (!shown_.hashed[r]) {
            shown_.row_hashes[r] = row_hash(shown_.cells.data() + r * row_bytes);
            shown_.hashed.set(r);
        }
        std::size_t slot = shown_.row_hashes[r] % slots;
        while (shown_row[slot] != 0) slot = (slot + 1) % slots;
        hashes[slot] = shown_.row_hashes[r];
        shown_row[slot] = static_cast<std::uint8_t>(r + 1);
    }
    // Only a move that brings a changed row exactly where the frame has it is worth its bytes:
    // bit `rows` + 24 for each such move.
    std::uint64_t moves = 0;
    for (int row = 0; row < screen_rows; ++row) {
        if (!changed_row[static_cast<std::size_t>(row)]) continue;
        const std::uint64_t hash = row_hash(frame.memory.data() + static_cast<std::size_t>(row) * row_bytes);
        for (std::size_t slot = hash % slots; shown_row[slot] != 0; slot = (slot + 1) % slots) {
            const int from = shown_row[slot] - 1;
            if (hashes[slot] == hash && from != row) moves |= std::uint64_t{1} << (from - row + screen_rows - 1);
        }
    }
    const auto moved_here = [&](int row, int rows) {
        const int from = row + rows;
        if (from < 0 || from >= screen_rows) return false;
        const auto r = static_cast<std::size_t>(row);
        const auto f = static_cast<std::size_t>(from);
        return known[f] && std::memcmp(frame.memory.data() + r * row_bytes, shown_.cells.data() + f * row_bytes, row_bytes) == 0;
    };
    // The cells of frame row `row` that differ from shown row `from`, counted up to `limit` + 1.
    const auto differing_cells = [&](int row, int from, int limit) {
        int cells = 0;
        const std::uint8_t* a = frame.memory.data() + static_cast<std::size_t>(row) * row_bytes;
        const std::uint8_t* b = shown_.cells.data() + static_cast<std::size_t>(from) * row_bytes;
        for (std::size_t at = 0; at < row_bytes && cells <= limit; at += 8) {
            if (std::memcmp(a + at, b + at, 8) == 0) continue;
            for (std::size_t cell = at; cell < at + 8; cell += 2) cells += a[cell] != b[cell] || a[cell + 1] != b[cell + 1];
        }
        return cells;
    };
    const auto nearly_moved_here = [&](int row, int rows) {
        const int from = row + rows;
        if (from < 0 || from >= screen_rows || !known[static_cast<std::size_t>(from)]) return false;
        const int moved = differing_cells(row, from, most_cells_differing);
        return moved <= most_cells_differing && moved < differing_cells(row, row, moved);
    };
    std::optional<Shift> best;
    int best_saving = least_rows_saved - 1;
    for (; moves != 0; moves &= moves - 1) {
        const int rows = std::countr_zero(moves) - (screen_rows - 1);
        for (int row = 0; row < screen_rows;) {
            if (!moved_here(row, rows)) {
                ++row;
                continue;
            }
            int first = row;
            while (row < screen_rows && moved_here(row, rows)) ++row;
            int last = row - 1;
            // A row beside the band that differs from its moved row in a few cells only (the
            // current line's number, say) moves with it.
            while (last + 1 < screen_rows && nearly_moved_here(last + 1, rows)) ++last;
            while (first > 0 && nearly_moved_here(first - 1, rows)) --first;
            row = std::max(row, last + 1);
            const Shift shift = rows > 0 ? Shift{first, last + rows, rows} : Shift{first + rows, last, rows};
            // Rows drawn no more, less the unchanged rows the erase blanks.
            int saving = 0;
            for (int r = first; r <= last; ++r) saving += changed_row[static_cast<std::size_t>(r)];
            const int new_first = rows > 0 ? last + 1 : shift.top;
            for (int r = new_first; r < new_first + std::abs(rows); ++r) saving -= !changed_row[static_cast<std::size_t>(r)];
            if (saving > best_saving) {
                best_saving = saving;
                best = shift;
            }
        }
    }
    if (best && shift_bytes(*best).bytes.empty()) return std::nullopt;
    return best;
}

const ScreenWriter::ShiftBytes& ScreenWriter::shift_bytes(const Shift& shift) const {
    const int key = (shift.top * 32 + shift.bottom) * 64 + shift.rows + 32;
    auto found = shifts_.find(key);
    if (found == shifts_.end()) found = shifts_.emplace(key, make_shift_bytes(shift)).first;
    return found->second;
}

// The shorter of two ways: deleting lines at one end of the band and inserting as many at the
// other (the rows below it go back where they were), or scrolling a region set to the band.
// Both move whole terminal lines, so on a wider terminal the border beside the band moves with
// it; its colour is the same all down, and the new rows' part of it is drawn again. Inserting and
// deleting lines leave the cursor in its row at the first column, where the last move put it;
// setting the scroll region back homes it.
ScreenWriter::ShiftBytes ScreenWriter::make_shift_bytes(const Shift& shift) const {
    const int count = std::abs(shift.rows);
    const auto repeated = [count](const std::string& one, const std::string& counted) { return shorter_of(one, counted, count); };
    ShiftBytes by_lines;
    const auto remove = repeated(codes_.dl1, codes_.dl);
    const auto insert = repeated(codes_.il1, codes_.il);
    if (!remove.empty() && !insert.empty()) {
        const bool to_last_row = shift.bottom == rows_ - 1;
        const CursorPosition top{shift.top, 0};
        const CursorPosition near_bottom{shift.bottom - count + 1, 0};
        if (shift.rows > 0) {
            by_lines = {address_of(top) + remove, top};
            if (!to_last_row) by_lines = {by_lines.bytes + address_of(near_bottom) + insert, near_bottom};
        } else {
            if (!to_last_row) by_lines.bytes = address_of(near_bottom) + remove;
            by_lines = {by_lines.bytes + address_of(top) + insert, top};
        }
    }
    ShiftBytes by_region;
    const auto roll = shift.rows > 0 ? repeated(codes_.ind, codes_.indn) : repeated(codes_.ri, codes_.rin);
    if (!codes_.csr.empty() && !roll.empty()) {
        by_region.bytes = codes::expand(codes_.csr, shift.top, shift.bottom) +
                          address_of({shift.rows > 0 ? shift.bottom : shift.top, 0}) + roll +
                          codes::expand(codes_.csr, 0, rows_ - 1);
        by_region.cursor = {0, 0};
    }
    if (by_lines.bytes.empty()) return by_region;
    if (by_region.bytes.empty()) return by_lines;
    return by_region.bytes.size() < by_lines.bytes.size() ? by_region : by_lines;
}

// Moves the band in the terminal and in the model. The rows the move brings in are blank: on a
// terminal that erases in the current background, in the background of the rendition chosen
// here, so that the frame's blanks in it need no drawing; elsewhere their look is unknown.
void ScreenWriter::shift_rows(const Frame& frame, const Shift& shift, std::string& bytes) {
    const int count = std::abs(shift.rows);
    const int first_new = shift.rows > 0 ? shift.bottom - count + 1 : shift.top;
    const auto cell_look = [&](int cell) {
        const auto at = static_cast<std::size_t>(cell) * 2;
        return look(frame.memory[at], frame.memory[at + 1]);
    };
    if (codes_.bce) {
        const auto blank = cell_look(first_new * screen_columns + screen_columns - 1);
        if (blank.text == " " && erase_shows_as(blank.pen) && (!shown_.pen || *shown_.pen != blank.pen)) {
            bytes += pen_change(shown_.pen, blank.pen);
            shown_.pen = blank.pen;
        }
    }
    const auto& moved = shift_bytes(shift);
    bytes += moved.bytes;
    shown_.cursor = moved.cursor;

    const auto copy_row = [this](int to, int from) {
        std::memcpy(shown_.cells.data() + static_cast<std::size_t>(to) * row_bytes,
                    shown_.cells.data() + static_cast<std::size_t>(from) * row_bytes, row_bytes);
        std::memcpy(shown_.stale.data() + static_cast<std::size_t>(to) * screen_columns,
                    shown_.stale.data() + static_cast<std::size_t>(from) * screen_columns, screen_columns);
        shown_.border_stale[static_cast<std::size_t>(to)] = shown_.border_stale[static_cast<std::size_t>(from)];
        shown_.stale_rows[static_cast<std::size_t>(to)] = shown_.stale_rows[static_cast<std::size_t>(from)];
        shown_.row_hashes[static_cast<std::size_t>(to)] = shown_.row_hashes[static_cast<std::size_t>(from)];
        shown_.hashed[static_cast<std::size_t>(to)] = shown_.hashed[static_cast<std::size_t>(from)];
    };
    if (shift.rows > 0) {
        for (int row = shift.top; row < first_new; ++row) copy_row(row, row + count);
    } else {
        for (int row = shift.bottom; row >= shift.top + count; --row) copy_row(row, row - count);
    }
    const bool erase_known = codes_.bce && shown_.pen && erase_shows_as(*shown_.pen);
    for (int row = first_new; row < first_new + count; ++row) {
        const std::size_t row_start = static_cast<std::size_t>(row) * screen_columns;
        std::memcpy(shown_.cells.data() + row_start * 2, frame.memory.data() + row_start * 2, row_bytes);
        shown_.hashed[static_cast<std::size_t>(row)] = false;
        std::fill_n(shown_.stale.data() + row_start, screen_columns, std::uint8_t{1});
        shown_.stale_rows.set(static_cast<std::size_t>(row));
        for (std::size_t cell = row_start; erase_known && cell < row_start + screen_columns; ++cell) {
            if (erased_as(frame.memory[cell * 2], frame.memory[cell * 2 + 1], shown_.pen->background)) shown_.stale[cell] = 0;
        }
        if (columns_ > screen_columns) shown_.border_stale.set(static_cast<std::size_t>(row));
    }
}

void ScreenWriter::slide_cells(const Frame& frame, const Rows& rows, std::string& bytes) {
    const auto same_cell = [](const std::uint8_t* a, int i, const std::uint8_t* b, int j) {
        return a[2 * i] == b[2 * j] && a[2 * i + 1] == b[2 * j + 1];
    };
    // The cells from `first` on that differ once those of the terminal moved by `cells` (the
    // ones that come in count as differing), counted up to `limit` + 1.
    const auto differing = [&](const std::uint8_t* now, const std::uint8_t* was, int first, int cells, int limit) {
        int count = 0;
        for (int column = first; column < screen_columns && count <= limit; ++column) {
            const int from = column - cells;
            count += from < first || from >= screen_columns || !same_cell(now, column, was, from);
        }
        return count;
    };
    for (int row = 0; row < screen_rows; ++row) {
        const auto r = static_cast<std::size_t>(row);
        if (!rows[r] || has_stale(r)) continue;
        // The bottom right cell of a terminal that wraps at once is never drawn: leave it as it is.
        if (row == rows_ - 1 && codes_.am && !codes_.xenl) continue;
        const std::uint8_t* now = frame.memory.data() + r * row_bytes;
        const std::uint8_t* was = shown_.cells.data() + r * row_bytes;
        // The first and the last changed cell, four cells at a time where they are the same.
        int first = 0;
        while (first + 4 <= screen_columns && std::memcmp(now + first * 2, was + first * 2, 8) == 0) first += 4;
        while (first < screen_columns && same_cell(now, first, was, first)) ++first;
        int last = screen_columns - 1;
        while (last - 3 > first && std::memcmp(now + (last - 3) * 2, was + (last - 3) * 2, 8) == 0) last -= 4;
        while (last > first && same_cell(now, last, was, last)) --last;
        if (last - first + 1 < least_cells_slid) continue;
        // Deleting or inserting cells at the first change pays when it leaves far fewer cells
        // to draw; a shift is only counted out where the first and the middle cell agree with it.
        const int middle = (first + last) / 2;
        const int before = differing(now, was, first, 0, screen_columns);
        int best_cells = 0;
        int best_after = before - least_cells_slid / 2;
        for (int count = 1; count <= most_cells_slid; ++count) {
            for (const int cells : {-count, count}) {
                const auto& slide = cells < 0 ? delete_[static_cast<std::size_t>(count)] : insert_[static_cast<std::size_t>(count)];
                if (slide.empty() || middle - cells < first || middle - cells >= screen_columns ||
                    !same_cell(now, middle, was, middle - cells) ||
                    (cells < 0 ? !same_cell(now, first, was, first + count) : !same_cell(now, first + count, was, first)))
                    continue;
                const int after = differing(now, was, first, cells, best_after);
                if (after < best_after) {
                    best_after = after;
                    best_cells = cells;
                }
            }
        }
        if (best_cells != 0) slide_row(frame, row, first, best_cells, bytes);
    }
}

// Moves the cells from `first` on by `cells` (left when negative) in the terminal and in the
// model. The cells that come in are blank: on a terminal that erases in the current background
// those the frame has blank in that background need no drawing; elsewhere their look is unknown.
// On a wider terminal the border beside the row moves too, so its part is drawn again and the
// cells that come in from it are unknown.
void ScreenWriter::slide_row(const Frame& frame, int row, int first, int cells, std::string& bytes) {
    const int count = std::abs(cells);
    const CursorPosition at{row, first};
    bytes += cursor_move(shown_.cursor, at);
    shown_.cursor = at;
    bytes += cells < 0 ? delete_[static_cast<std::size_t>(count)] : insert_[static_cast<std::size_t>(count)];
    const auto r = static_cast<std::size_t>(row);
    std::uint8_t* was = shown_.cells.data() + r * row_bytes;
    const auto tail = static_cast<std::size_t>(screen_columns - first - count) * 2;
    if (cells < 0) std::memmove(was + first * 2, was + (first + count) * 2, tail);
    else std::memmove(was + (first + count) * 2, was + first * 2, tail);
    const int new_first = cells < 0 ? screen_columns - count : first;
    const bool erased_here = codes_.bce && shown_.pen && erase_shows_as(*shown_.pen) && (cells > 0 || columns_ == screen_columns);
    for (int column = new_first; column < new_first + count; ++column) {
        const std::size_t cell = r * screen_columns + static_cast<std::size_t>(column);
        const bool blank = erased_here && erased_as(frame.memory[cell * 2], frame.memory[cell * 2 + 1], shown_.pen->background);
        shown_.stale[cell] = blank ? 0 : 1;
        if (!blank) shown_.stale_rows.set(r);
        shown_.cells[cell * 2] = frame.memory[cell * 2];
        shown_.cells[cell * 2 + 1] = frame.memory[cell * 2 + 1];
    }
    shown_.hashed[r] = false;
    if (columns_ > screen_columns) shown_.border_stale.set(r);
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
    Pen pen = pens_[attribute];
    if (invisible_[attribute]) return {pen, " "};
    pen.line_drawing = line_drawing_[code];
    return {pen, texts_[code].text()};
}

ScreenWriter::Look ScreenWriter::border_look(std::uint8_t border) const {
    const auto attribute = depth_ == ColourDepth::monochrome ? std::uint8_t{0x07} : static_cast<std::uint8_t>((border & 0x0F) << 4);
    return look(' ', attribute);
}

const std::string& ScreenWriter::pen_change(const std::optional<Pen>& from, const Pen& to) const {
    const std::uint64_t key = from ? (std::uint64_t{1} << 44 | packed(*from) << 22 | packed(to)) : packed(to);
    auto found = pen_changes_.find(key);
    if (found == pen_changes_.end()) found = pen_changes_.emplace(key, make_pen_change(from, to)).first;
    return found->second;
}

std::string ScreenWriter::make_pen_change(const std::optional<Pen>& from, const Pen& to) const {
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
    if (to.foreground >= 0 && to.foreground != now.foreground) pieces += foreground_[to.foreground & 0xFF];
    if (to.background >= 0 && to.background != now.background) pieces += background_[to.background & 0xFF];
    if (to.line_drawing != now.line_drawing) pieces += to.line_drawing ? codes_.smacs : codes_.rmacs;
    return codes::join_renditions(pieces);
}

CountedMoves::CountedMoves(std::string capability, int first, int counts, std::string prefix)
    : capability_(std::move(capability)),
      prefix_(std::move(prefix)),
      first_(first),
      expanded_(static_cast<std::size_t>(std::max(counts - first, 0))) {}

const std::string& CountedMoves::expand(int count) const {
    static const std::string none;
    const auto at = static_cast<std::size_t>(count - first_);
    if (count < first_ || at >= expanded_.size()) return none;
    const std::string expanded = capability_.empty() ? std::string() : codes::expand(capability_, count);
    expanded_[at] = expanded.empty() ? std::string() : prefix_ + expanded;
    return *expanded_[at];
}

void ScreenWriter::expand_moves() {
    right_ = CountedMoves(codes_.cuf, 1, columns_);
    left_ = CountedMoves(codes_.cub, 1, columns_);
    up_ = CountedMoves(codes_.cuu, 1, rows_);
    down_ = CountedMoves(codes_.cud, 1, rows_);
    column_ = CountedMoves(codes_.hpa, 0, columns_);
    home_right_ = CountedMoves(codes_.cr.empty() ? std::string() : codes_.cuf, 1, columns_, codes_.cr);
    address_.assign(static_cast<std::size_t>(rows_ * columns_), std::string());
    shifts_.clear();
}

const std::string& ScreenWriter::address_of(CursorPosition to) const {
    if (to.row < 0 || to.row >= rows_ || to.column < 0 || to.column >= columns_) {
        scratch_ = codes::expand(codes_.cup, to.row, to.column);
        return scratch_;
    }
    auto& address = address_[static_cast<std::size_t>(to.row * columns_ + to.column)];
    if (address.empty()) address = codes::expand(codes_.cup, to.row, to.column);
    return address;
}

std::string_view ScreenWriter::cursor_move(const std::optional<CursorPosition>& from, CursorPosition to) const {
    if (from == to) return {};
    const std::string* best = &address_of(to);
    const auto consider = [&best](const std::string& candidate) {
        if (!candidate.empty() && candidate.size() < best->size()) best = &candidate;
    };
    if (!from) return *best;
    static const std::string none;
    if (from->row == to.row) {
        const int distance = to.column - from->column;
        if (distance > 0) consider(right_[distance]);
        if (distance < 0) consider(left_[-distance]);
        if (distance == -1) consider(codes_.cub1);
        consider(column_[to.column]);
        if (to.column == 0) consider(codes_.cr);
        else consider(home_right_[to.column]);
    } else {
        const int distance = to.row - from->row;
        // Up or down, then to the column in that row: often shorter than an address. One row
        // has a string of its own, shorter than the counted one; the one down is a line feed on
        // many terminals, which may return to the first column as well, so only a move to an
        // absolute column follows it.
        struct Vertical {
            const std::string* bytes;
            bool keeps_column;
        };
        const std::array<Vertical, 2> verticals = {{
            {distance > 0 ? &down_[distance] : &up_[-distance], true},
            {distance == 1 ? &codes_.cud1 : distance == -1 ? &codes_.cuu1 : &none, distance == -1},
        }};
        const std::string* absolute = to.column == 0 && !codes_.cr.empty() ? &codes_.cr : &column_[to.column];
        if (to.column != 0) {
            const std::string& home_right = home_right_[to.column];
            if (!home_right.empty() && (absolute->empty() || home_right.size() < absolute->size())) absolute = &home_right;
        }
        const int sideways = to.column - from->column;
        const std::string& step = sideways > 0 ? right_[sideways] : left_[-sideways];
        const std::string* up_or_down = nullptr;
        const std::string* across = nullptr;
        std::size_t shortest = best->size();
        for (const auto& vertical : verticals) {
            if (vertical.bytes->empty()) continue;
            if (vertical.keeps_column && sideways == 0) {
                consider(*vertical.bytes);
                shortest = std::min(shortest, best->size());
                continue;
            }
            const std::string* then = absolute;
            if (vertical.keeps_column && !step.empty() && (then->empty() || step.size() < then->size())) then = &step;
            if (then->empty()) continue;
            if (vertical.bytes->size() + then->size() < shortest) {
                shortest = vertical.bytes->size() + then->size();
                up_or_down = vertical.bytes;
                across = then;
            }
        }
        if (up_or_down != nullptr && shortest < best->size()) {
            combined_.assign(*up_or_down).append(*across);
            best = &combined_;
        }
    }
    return *best;
}

}  // namespace talvek::terminal

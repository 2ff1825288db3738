// The data area, key by key: an editor on a headless machine with a text in its line store, keys
// queued, and the data-area loop run until Esc hands control back. Rows, cursor and store out.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <span>
#include <thread>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "console/current_line.hpp"
#include "console/display.hpp"
#include "console/messages.hpp"
#include "editing/data_area.hpp"
#include "editing/movement.hpp"
#include "editor/editor.hpp"
#include "support/headless.hpp"

namespace talvek {
namespace {

namespace key = test::key;
using platform::KeyWord;

// Gives the queued keys to the data-area loop, which runs on a thread of its own. When they are
// used up the loop waits, and the test looks at the screen as the user would see it then.
struct LoopStopped {};
// A key queue shared by two threads: the test appends at the back with add(), and the loop's
// thread takes from the front in read_key(). One mutex guards the queue, both flags and the
// fixture's `returned`. One condition variable carries news in both directions, so it is signalled
// with notify_all and each waiter rechecks its own condition.
class ScriptedKeyboard final : public platform::Keyboard {
public:
    void add(std::span<const KeyWord> more) {
        std::lock_guard lock(mutex_);
        keys_.insert(keys_.end(), more.begin(), more.end());
        changed_.notify_all();
    }
    // Waits until the loop asks for a key that is not there, or has returned.
    void wait_until_idle(const bool& returned) {
        // Both halves of the condition are needed. An empty queue alone may mean that the last key
        // was taken and is still being worked on. `waiting_` alone stays true for a moment after
        // add(), until the loop's thread wakes up. `returned` comes in by reference because the
        // loop's thread may set it during the wait.
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return returned || (waiting_ && keys_.empty()); });
    }
    // Lets a loop blocked in read_key() end without a key. Keys still queued are handed out first,
    // since read_key() throws only on an empty queue.
    void stop() {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    // Takes no lock, so the loop's thread can call it while it still holds mutex() after setting
    // `returned`.
    void notify() { changed_.notify_all(); }
    std::mutex& mutex() { return mutex_; }

    // Looks at the front key without taking it, so a later read_key() still gets the same one.
    // With nothing queued it answers at once and does not count as waiting.
    std::optional<KeyWord> key_status(platform::KeyService) override {
        std::lock_guard lock(mutex_);
        if (keys_.empty()) return std::nullopt;
        return keys_.front();
    }
    KeyWord read_key(platform::KeyService) override {
        std::unique_lock lock(mutex_);
        // Set and announced before the wait, because the test thread may already be blocked in
        // wait_until_idle() and needs this signal to go on.
        waiting_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !keys_.empty() || stopping_; });
        waiting_ = false;
        // The wait ends with an empty queue only after stop(). The exception unwinds
        // edit_data_area() and is caught in the thread's lambda in keys().
        if (keys_.empty()) throw LoopStopped{};
        const KeyWord key = keys_.front();
        keys_.pop_front();
        return key;
    }
    // Puts the key behind those already queued. add() locks the mutex itself and std::mutex is not
    // recursive, so this must not be called with the mutex held.
    bool store_keystroke(KeyWord key) override {
        add(std::span<const KeyWord>(&key, 1));
        return true;
    }
    void set_typematic(std::uint8_t, std::uint8_t) override {}
    void restore_typematic() override {}

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<KeyWord> keys_;
    // True while read_key() is looking for a key, and false while the loop works on one.
    bool waiting_ = false;
    bool stopping_ = false;
};

// Runs edit_data_area() on a second thread but lets the two threads take turns: open() prepares
// the editor, keys() or type() hands over keys and blocks until the loop is idle or has returned,
// and then the test reads or sets editor fields directly. Those fields have no lock of their own,
// so the test must touch them only between such calls.
class EditingDataArea : public ::testing::Test {
protected:
    test::HeadlessMachine machine;
    ScriptedKeyboard keyboard;
    // The devices of the headless machine, with its keyboard replaced by the scripted one. The
    // declaration order matters: pc is built from machine and keyboard, and editor from pc, so
    // each must stand after what it uses and is destroyed before it.
    platform::Machine pc{machine.video(),         keyboard,
                         machine.memory(),        machine.files(),
                         machine.machine().settings_file, machine.machine().clock,
                         machine.machine().printer,       machine.machine().speaker,
                         machine.machine().dos};
    Editor editor{pc};
    std::thread loop;
    // Written by the loop's thread under the keyboard's mutex. It is set after a normal return and
    // not after LoopStopped.
    bool returned = false;

    // Fills the store and draws the first screen without starting the loop, so a test can still
    // change the cursor, offset or flags before its first key. The lines go in before
    // fetch_current_line() and the file is marked open before the layout and the drawing.
    void open(const std::vector<std::string>& lines) {
        editor.env.key_service = platform::KeyService::enhanced;
        machine.memory().resize_program(0x800 + 0x11);
        editor.store.set_memory_available(73264);
        for (const std::string& line : lines) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
            ASSERT_EQ(editor.store.store_new_line({bytes, line.size()}, 0), StoreFailure::none);
        }
        editor.store.add_lines(static_cast<std::uint16_t>(lines.size()));
        editor.file.file_open = true;
        set_text_layout(editor);
        fetch_current_line(editor);
        show_data_area(editor);
    }
    // A loop still waiting for keys has to be stopped and joined here, because destroying a
    // joinable std::thread ends the whole process. The store is checked after the join, when no
    // other thread can be changing it.
    void TearDown() override {
        if (loop.joinable()) {
            keyboard.stop();
            loop.join();
        }
        EXPECT_EQ(editor.store.check_invariants(), "");
    }

    // Gives the keys to the data-area loop (started on the first call) and waits until it asks
    // for more; true when the loop has returned instead (Esc, an emptied text, a closed file).
    bool keys(std::initializer_list<KeyWord> more) {
        // Not joinable means that no loop was started yet, or that the last one returned and was
        // joined below. In the second case a further call enters the data area again.
        if (!loop.joinable()) {
            loop = std::thread([this] {
                try {
                    edit_data_area(editor);
                } catch (const LoopStopped&) {
                    return;
                }
                // `returned` is part of the condition in wait_until_idle(), so it changes under
                // the same mutex. Without the lock the change could fall between that check and
                // the wait, and the signal would be lost.
                std::lock_guard lock(keyboard.mutex());
                returned = true;
                keyboard.notify();
            });
        }
        keyboard.add(std::span<const KeyWord>(more.begin(), more.size()));
        keyboard.wait_until_idle(returned);
        if (returned) {
            loop.join();
            // Reset so that the next call starts a new loop and does not take this return for its
            // own.
            returned = false;
            return true;
        }
        return false;
    }
    // Queues the whole text first; the empty keys({}) then starts the loop if needed and waits
    // until the last character has been handled. The cast keeps characters above 127 from turning
    // negative.
    bool type(std::string_view text) {
        std::vector<KeyWord> typed;
        for (char c : text) typed.push_back(key::typed(static_cast<std::uint8_t>(c)));
        keyboard.add(typed);
        return keys({});
    }

    // Reads the line from the store, not from the working copy being edited, so a change shows up
    // here only once the line has been stored.
    std::string stored(std::uint16_t line) {
        std::vector<std::uint8_t> buffer(1024);
        const int length = editor.store.fetch_line(line, buffer);
        return std::string(buffer.begin(), buffer.begin() + length);
    }
    // The text of a data row, from the first text column to the end of the row.
    std::string text_row(int row) { return machine.text(row, editor.window.first_text_column, 20); }
    // The true column in the line, counted from 1. After Ctrl-Right, for example, cursor column 73
    // plus offset 951 gives 1024.
    int column_shown() { return editor.window.cursor_column + editor.window.horizontal_offset; }
    // Draws the message on a second machine and reads back its 40 cells, so the tests compare what
    // is displayed without repeating the wording, and the machine under test stays untouched.
    std::string message_text(Message message) {
        test::HeadlessMachine other;
        Editor shown{other.machine()};
        show_message(shown, message);
        return other.text(message_row, 20, 40);
    }
    static std::vector<std::string> numbered(int count) {
        std::vector<std::string> lines;
        for (int i = 1; i <= count; ++i) lines.push_back("line " + std::to_string(i));
        return lines;
    }
};

// Fills up to the 20 cells that text_row() reads. A text longer than the width would be cut.
std::string padded(std::string text, std::size_t width = 20) {
    text.resize(width, ' ');
    return text;
}

TEST_F(EditingDataArea, OvertypeChangesTheRowAndEscStoresTheLine) {
    open({"abc", "def"});
    type("X");
    EXPECT_EQ(text_row(2), padded("Xbc"));
    // Text column 1 lies on screen column 7, so after one typed character the cursor is in text
    // column 2, screen column 8.
    EXPECT_EQ(machine.cursor(), (platform::CursorPosition{2, 8}));
    EXPECT_EQ(stored(1), "abc");  // not yet stored
    EXPECT_TRUE(editor.flags.has(Flag::LINE_CHANGED));
    EXPECT_TRUE(editor.window.name_changed);
    EXPECT_TRUE(keys({key::esc}));
    EXPECT_EQ(stored(1), "Xbc");
    EXPECT_TRUE(editor.flags.has(Flag::TEXT_MODIFIED));
    EXPECT_FALSE(editor.flags.has(Flag::LINE_CHANGED));
    EXPECT_EQ(editor.store.line_marks(1).alteration, 1);
    EXPECT_EQ(editor.file.stop_line, 1);
}

TEST_F(EditingDataArea, DownStoresTheLineBeforeItMoves) {
    open({"abc", "def"});
    type("X");
    keys({key::down});
    EXPECT_EQ(stored(1), "Xbc");
    EXPECT_EQ(editor.window.current_line, 2);
    EXPECT_EQ(machine.cursor(), (platform::CursorPosition{3, 8}));
}

// Typing "ab" over "abc" moves the cursor to column 3, but the line compares as unchanged. Neither
// the change flag nor the alteration mark may appear, even after Esc.
TEST_F(EditingDataArea, OvertypingACharacterWithItselfChangesNothing) {
    open({"abc"});
    type("ab");
    EXPECT_EQ(column_shown(), 3);
    EXPECT_FALSE(editor.flags.has(Flag::LINE_CHANGED));
    EXPECT_FALSE(editor.window.name_changed);
    keys({key::esc});
    EXPECT_FALSE(editor.flags.has(Flag::TEXT_MODIFIED));
    EXPECT_EQ(editor.store.line_marks(1).alteration, 0);
}

TEST_F(EditingDataArea, InsertModeShowsInsAndABlockCursor) {
    open({"abc"});
    keys({key::ins, key::typed('X')});
    EXPECT_TRUE(editor.console.insert_mode);
    EXPECT_EQ(machine.text(message_row, 60, 3), "INS");
    EXPECT_EQ(machine.attr(message_row, 60), editor.settings.highlight_colour);
    EXPECT_TRUE(machine.video().block_cursor());
    EXPECT_EQ(text_row(2), padded("Xabc"));
    keys({key::ins});
    EXPECT_FALSE(editor.console.insert_mode);
    EXPECT_EQ(machine.text(message_row, 60, 3), "   ");
    EXPECT_FALSE(machine.video().block_cursor());
}

TEST_F(EditingDataArea, TypingPastTheEndPadsAndABlankThereOnlyMoves) {
    open({""});
    // Set by hand while the loop is not running. The x lands in column 40, so 39 blanks are filled
    // in before it and the text end becomes 40.
    editor.window.cursor_column = 40;
    type("x");
    EXPECT_EQ(editor.working.text_end, 40);
    EXPECT_EQ(std::string(editor.working.chars.begin(), editor.working.chars.begin() + 40), std::string(39, ' ') + "x");
    // The loop is blocked in read_key() here, so the cursor can be moved from the test. A blank
    // typed in column 45 lies beyond the text end of 40: the cursor goes on to 46 and the text end
    // stays.
    editor.window.cursor_column = 45;
    type(" ");
    EXPECT_EQ(column_shown(), 46);
    EXPECT_EQ(editor.working.text_end, 40);
}

// With 1024 characters there is no room to insert, so the key is refused and the cursor stays on
// column 1. Overtyping needs no room: the same key then replaces the first character and clears
// the message.
TEST_F(EditingDataArea, InsertIntoAFullLineIsRefusedWithTheAlarm) {
    open({std::string(1024, 'a')});
    editor.console.insert_mode = true;
    const int alarms = machine.alarms();
    type("x");
    EXPECT_EQ(machine.alarms(), alarms + 1);
    EXPECT_EQ(message_area(machine), message_text(Message::line_full));
    EXPECT_EQ(column_shown(), 1);
    EXPECT_FALSE(editor.flags.has(Flag::LINE_CHANGED));
    editor.console.insert_mode = false;
    type("x");
    EXPECT_EQ(message_area(machine), std::string(40, ' '));
    keys({key::esc});
    EXPECT_EQ(stored(1), "x" + std::string(1023, 'a'));
}

TEST_F(EditingDataArea, TypingOnTheLastColumnStoresAndStays) {
    open({""});
    keys({key::ctrl_right});
    EXPECT_EQ(column_shown(), 1024);
    // The window shows 73 text columns, so the last one, 1024, needs an offset of 951.
    EXPECT_EQ(editor.window.horizontal_offset, 1024 - 73);
    EXPECT_EQ(machine.text(message_row, 75, 5), "1024*");
    const int alarms = machine.alarms();
    type("z");
    // There is no column 1025 to move to. The z is accepted and the cursor stays, with a message
    // but no alarm, unlike the refused insert into a full line.
    EXPECT_EQ(column_shown(), 1024);
    EXPECT_EQ(message_area(machine), message_text(Message::right_limit));
    EXPECT_EQ(machine.alarms(), alarms);
    keys({key::esc});
    EXPECT_EQ(stored(1), std::string(1023, ' ') + "z");
}

// Insert mode is on to show that it makes no difference. End puts the cursor on column 4, and
// Backspace blanks column 3 and stops there. From column 2 it blanks the a, and the b keeps its
// place.
TEST_F(EditingDataArea, BackspaceBlanksAndNeverClosesUp) {
    open({"abc"});
    editor.console.insert_mode = true;
    keys({key::end, key::backspace});
    EXPECT_EQ(text_row(2), padded("ab"));
    EXPECT_EQ(column_shown(), 3);
    keys({key::ctrl_left, key::right, key::backspace});
    EXPECT_EQ(text_row(2), padded(" b"));
    EXPECT_EQ(column_shown(), 1);
    keys({key::backspace});  // on true column 1 nothing happens
    EXPECT_EQ(text_row(2), padded(" b"));
    EXPECT_EQ(column_shown(), 1);
}

TEST_F(EditingDataArea, DelClosesUpAndF2ErasesToTheEnd) {
    open({"abcdef"});
    keys({key::right, key::del});
    EXPECT_EQ(text_row(2), padded("acdef"));
    EXPECT_EQ(column_shown(), 2);
    keys({key::end, key::del});  // at the end of the text nothing happens
    EXPECT_EQ(text_row(2), padded("acdef"));
    // The cursor is on column 3 of "acdef", so F2 erases from the d onward and leaves "ac". On
    // column 1 it erases the whole line, and Esc stores an empty one.
    keys({key::ctrl_left, key::right, key::right, key::f2});
    EXPECT_EQ(text_row(2), padded("ac"));
    keys({key::ctrl_left, key::f2, key::esc});
    EXPECT_EQ(stored(1), "");
}

TEST_F(EditingDataArea, F3RestoresTheLineAndTheNameColour) {
    open({"abc", "def"});
    keys({key::typed('X'), key::f3});
    EXPECT_EQ(text_row(2), padded("abc"));
    EXPECT_FALSE(editor.flags.has(Flag::LINE_CHANGED));
    EXPECT_FALSE(editor.window.name_changed);
    keys({key::esc});
    EXPECT_FALSE(editor.flags.has(Flag::TEXT_MODIFIED));
}

TEST_F(EditingDataArea, F3KeepsTheChangedColourWhenTheTextWasChangedBefore) {
    open({"abc", "def"});
    keys({key::typed('X'), key::down, key::typed('Y'), key::f3});
    EXPECT_EQ(text_row(3), padded("def"));
    EXPECT_TRUE(editor.window.name_changed);
}

TEST_F(EditingDataArea, UnassignedKeyShowsItsMessageWithTheAlarm) {
    open({"abc"});
    const int alarms = machine.alarms();
    keys({key::f11});
    EXPECT_EQ(machine.alarms(), alarms + 1);
    EXPECT_EQ(message_area(machine), message_text(Message::unassigned_key));
    // Left does nothing on column 1, yet it is enough to clear the message of the key before it.
    keys({key::left});
    EXPECT_EQ(message_area(machine), std::string(40, ' '));
}

TEST_F(EditingDataArea, VerticalMovesKeepTheColumn) {
    open({std::string(60, 'a'), "short"});
    editor.window.cursor_column = 50;
    keys({key::down});
    EXPECT_EQ(editor.window.current_line, 2);
    EXPECT_EQ(column_shown(), 50);
    EXPECT_EQ(machine.cursor(), (platform::CursorPosition{3, 7 - 1 + 50}));
    keys({key::typed('x'), key::esc});
    // The column was kept at 50, beyond the end of "short". Its 5 characters and 44 blanks make
    // 49, so the x becomes character 50.
    EXPECT_EQ(stored(2), "short" + std::string(44, ' ') + "x");
}

// One row of the table: the number of lines, the keys, and where they must lead. `column` is the
// cursor column inside the window, so the true column is `column + offset`. Without a message the
// message area must be blank. The name becomes part of the test name, so it may hold only letters,
// digits and underscores.
struct MoveCase {
    const char* name;
    int lines;
    std::vector<KeyWord> keys;
    int current, top, column, offset;
    std::optional<Message> message;
};

class EditingMoves : public EditingDataArea, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(EditingMoves, EndsWhereExpected) {
    const MoveCase& c = GetParam();
    std::vector<std::string> lines = numbered(c.lines);
    // A line wider than the window, for the cases that scroll sideways. Texts with fewer than
    // three lines do without it.
    if (c.lines >= 3) lines[2] = std::string(100, 'w');
    open(lines);
    // Queued before the loop exists, so reading the alarm count on the next line cannot race with
    // the keys. The loop starts in keys({}).
    keyboard.add(c.keys);
    const int alarms = machine.alarms();
    keys({});
    EXPECT_EQ(editor.window.current_line, c.current);
    EXPECT_EQ(editor.window.top_line, c.top);
    EXPECT_EQ(editor.window.cursor_column, c.column);
    EXPECT_EQ(editor.window.horizontal_offset, c.offset);
    EXPECT_EQ(editor.window.cursor_row, 2 + c.current - c.top);
    EXPECT_EQ(machine.cursor(), (platform::CursorPosition{2 + c.current - c.top, 6 + c.column}));
    EXPECT_EQ(message_area(machine), c.message ? message_text(*c.message) : std::string(40, ' '));
    EXPECT_EQ(machine.alarms(), alarms) << "movement messages are silent";
    // The rows show the window: the top line's text on row 2, the current line's on its row.
    EXPECT_EQ(machine.text(2, 0, 6).substr(0, std::to_string(c.top).size()), std::to_string(c.top));
}

const auto top_msg = std::optional<Message>{Message::top_of_data};
const auto end_msg = std::optional<Message>{Message::end_of_data};
const auto right_msg = std::optional<Message>{Message::right_limit};

INSTANTIATE_TEST_SUITE_P(
    Table, EditingMoves,
    ::testing::Values(
        MoveCase{"pgdn_on_10_lines", 10, {key::pgdn}, 1, 1, 1, 0, end_msg},
        MoveCase{"pgup_on_10_lines", 10, {key::pgup}, 1, 1, 1, 0, top_msg},
        MoveCase{"up_on_line_1", 10, {key::up}, 1, 1, 1, 0, top_msg},
        MoveCase{"pgdn_on_30_lines", 30, {key::pgdn}, 9, 9, 1, 0, {}},
        MoveCase{"pgdn_twice_on_30_lines", 30, {key::pgdn, key::pgdn}, 9, 9, 1, 0, end_msg},
        MoveCase{"pgdn_then_pgup", 100, {key::pgdn, key::pgup}, 1, 1, 1, 0, {}},
        MoveCase{"down_on_the_bottom_row_scrolls", 30, {key::pgdn, key::ctrl_pgup, key::pgdn, key::down}, 10, 9, 1, 0, {}},
        MoveCase{"down_at_the_last_line", 30, {key::ctrl_pgdn, key::down}, 30, 9, 1, 0, end_msg},
        MoveCase{"ctrl_pgdn", 100, {key::ctrl_pgdn}, 100, 79, 1, 0, {}},
        MoveCase{"ctrl_pgup", 100, {key::ctrl_pgdn, key::ctrl_pgup}, 1, 1, 1, 0, {}},
        MoveCase{"ctrl_pgdn_on_a_short_text", 10, {key::ctrl_pgdn}, 10, 1, 1, 0, {}},
        MoveCase{"enter_goes_to_the_next_line", 5, {key::right, key::right, key::enter}, 2, 1, 1, 0, {}},
        MoveCase{"enter_goes_to_the_first_non_blank", 5, {key::down, key::enter}, 3, 1, 1, 0, {}},
        MoveCase{"enter_on_the_last_line_stays", 2, {key::down, key::right, key::enter}, 2, 1, 2, 0, end_msg},
        MoveCase{"end_on_100_characters", 5, {key::down, key::down, key::end}, 3, 1, 73, 28, {}},
        MoveCase{"home_after_end", 5, {key::down, key::down, key::end, key::home}, 3, 1, 1, 0, {}},
        MoveCase{"ctrl_right", 5, {key::ctrl_right}, 1, 1, 73, 951, {}},
        MoveCase{"ctrl_end", 5, {key::ctrl_end}, 1, 1, 73, 951, {}},
        MoveCase{"right_at_1024_is_refused", 5, {key::ctrl_right, key::right}, 1, 1, 73, 951, right_msg},
        MoveCase{"ctrl_left_after_ctrl_right", 5, {key::ctrl_right, key::ctrl_left}, 1, 1, 1, 0, {}},
        MoveCase{"ctrl_home_after_ctrl_right", 5, {key::ctrl_right, key::ctrl_home, key::right}, 1, 1, 2, 0, {}},
        MoveCase{"right_scrolls_at_the_edge", 5, {key::down, key::down, key::end, key::right}, 3, 1, 73, 29, {}},
        MoveCase{"left_moves_inside_the_window", 5, {key::down, key::down, key::end, key::left}, 3, 1, 72, 28, {}},
        MoveCase{"left_on_true_column_1", 5, {key::left}, 1, 1, 1, 0, {}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(EditingDataArea, LeftOnColumnOneWithAnOffsetScrollsTheView) {
    open({std::string(200, 'q')});
    editor.window.horizontal_offset = 5;
    keys({key::left});
    EXPECT_EQ(editor.window.horizontal_offset, 4);
    EXPECT_EQ(editor.window.cursor_column, 1);
    // Four of these five keys bring the offset from 4 to 0. The fifth finds the cursor on true
    // column 1 and does nothing, without a message.
    keys({key::left, key::left, key::left, key::left, key::left});
    EXPECT_EQ(column_shown(), 1);
    EXPECT_EQ(message_area(machine), std::string(40, ' '));
}

TEST_F(EditingDataArea, EndWithAnOffsetKeepsTheOffset) {
    open({std::string(100, 'e')});
    editor.window.horizontal_offset = 40;
    keys({key::end});
    EXPECT_EQ(editor.window.horizontal_offset, 40);
    // End goes to true column 101, and 101 - 40 = 61 is still inside the window of 73 columns, so
    // no scrolling is needed.
    EXPECT_EQ(editor.window.cursor_column, 61);
}

TEST_F(EditingDataArea, TabWalksWordsAndSkipsEmptyLines) {
    open({"one two", "", "   three four", "last"});
    keys({key::tab});
    EXPECT_EQ(column_shown(), 5);
    keys({key::tab});  // the last word: on to the next line with text
    EXPECT_EQ(editor.window.current_line, 3);
    EXPECT_EQ(column_shown(), 4);
    keys({key::tab, key::tab});
    EXPECT_EQ(editor.window.current_line, 4);
    EXPECT_EQ(column_shown(), 1);
    keys({key::tab});  // the last line
    EXPECT_EQ(editor.window.current_line, 4);
    EXPECT_EQ(message_area(machine), message_text(Message::end_of_data));
}

TEST_F(EditingDataArea, ShiftTabGoesToWordStartsAndBackOverLines) {
    open({"alpha beta", "", "gamma delta"});
    // End puts the cursor behind "gamma delta" on column 12, so the first Shift-Tab finds the
    // start of "delta" on column 7.
    keys({key::ctrl_pgdn, key::end, key::shift_tab});
    EXPECT_EQ(column_shown(), 7);
    keys({key::shift_tab});
    EXPECT_EQ(column_shown(), 1);
    keys({key::shift_tab});  // column 1: the last word of the previous line with text
    EXPECT_EQ(editor.window.current_line, 1);
    EXPECT_EQ(column_shown(), 7);
    keys({key::home, key::shift_tab});
    EXPECT_EQ(editor.window.current_line, 1);
    EXPECT_EQ(message_area(machine), message_text(Message::top_of_data));
}

TEST_F(EditingDataArea, WhileAddingTabAndShiftTabStepThroughTheTabStops) {
    open({"    ab c     d e f", ""});
    editor.window.current_line = 2;
    editor.window.cursor_row = 3;
    fetch_current_line(editor);
    compute_tab_stops(editor, 2);
    editor.flags.set(Flag::ADDING);
    editor.window.cursor_column = editor.window.tab_stops[0];
    EXPECT_EQ(column_shown(), 5);
    for (int expected : {8, 14, 16, 18, 18}) {
        keys({key::tab});
        EXPECT_EQ(column_shown(), expected);
    }
    for (int expected : {16, 14, 8, 5, 5}) {
        keys({key::shift_tab});
        EXPECT_EQ(column_shown(), expected);
    }
    EXPECT_EQ(editor.window.current_line, 2);
}

TEST_F(EditingDataArea, RangeMarkingFollowsTheCurrentLine) {
    open(numbered(10));
    editor.flags.set(Flag::RANGE_MARKING);
    editor.window.range = {true, 3, 3, 'd', 3};
    editor.window.current_line = 3;
    editor.window.cursor_row = 4;
    fetch_current_line(editor);
    keys({key::down, key::down});
    EXPECT_EQ(editor.window.range.first, 3);
    EXPECT_EQ(editor.window.range.last, 5);
    keys({key::up, key::up, key::up});
    EXPECT_EQ(editor.window.range.first, 2);
    EXPECT_EQ(editor.window.range.last, 3);
    EXPECT_EQ(machine.text(3, 0, 2), "2d");  // marked rows carry the mark
}

TEST_F(EditingDataArea, EscReturnsToTheCommandField) {
    open({"abc"});
    EXPECT_FALSE(keys({key::right}));
    EXPECT_TRUE(editor.flags.has(Flag::IN_DATA_AREA));
    EXPECT_EQ(machine.text(message_row, 0, 4), "EDIT");
    EXPECT_TRUE(keys({key::esc}));
    // keys() also returns true when the loop ends because the file was closed, so this check shows
    // that Esc only left the data area.
    EXPECT_TRUE(editor.file.file_open);
}

}  // namespace
}  // namespace talvek

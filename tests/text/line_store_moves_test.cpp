// Reordering entries: set aside, bring back, the entry moves and the deletion records.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands/store_editor.hpp"
#include "support/headless.hpp"
#include "text/store_fixture.hpp"

namespace talvek::test {
namespace {

// Lines whose texts name them: "1", "2", ... (one character each, for order()).
std::vector<std::string> lines_named(const std::string& names) {
    std::vector<std::string> lines;
    // The count-and-character constructor makes a string of one character; an empty names gives no
    // lines.
    for (char c : names) lines.emplace_back(1, c);
    return lines;
}

// Without a table end the whole table takes part. Both calls return the number of lines moved, and
// the same position and count undo the move because the block is then the tail.
TEST(SetAside, DeletedLinesGoBehindAndComeBack) {
    StoreOnMemory s;
    s.load(lines_named("12345"));
    EXPECT_EQ(s.store.set_aside_range(2, 2), 2);
    EXPECT_EQ(s.order(), "14523");
    EXPECT_EQ(s.store.bring_back_tail(2, 2), 2);
    EXPECT_EQ(s.order(), "12345");
}

// Only the first six entries turn, 123456 to 145623 and back; 789 lies beyond the table end and
// must not move.
TEST(SetAside, WithATableEndMovesABlockDown) {
    StoreOnMemory s;
    s.load(lines_named("123456789"));
    // Lines 2-3 to after line 6: set aside with table end 6.
    s.store.set_aside_range(2, 2, 6);
    EXPECT_EQ(s.order(), "145623789");
    // And back up, to follow line 1: bring back with table end 6.
    s.store.bring_back_tail(2, 2, 6);
    EXPECT_EQ(s.order(), "123456789");
}

// The second deletion goes behind the first, not in front of it, so the latest one is at the very
// end of the table. That is why f has to return before b, c and d: bring_back_tail takes entries
// from the end only.
TEST(SetAside, TwoDeletionsRestoreInReverseOrder) {
    StoreOnMemory s;
    s.load(lines_named("abcdefgh"));
    s.store.delete_lines(2, 3);  // b c d
    s.store.delete_lines(3, 1);  // f
    EXPECT_EQ(s.order(), "aeghbcdf");
    s.store.add_lines(1);
    s.store.bring_back_tail(3, 1);
    EXPECT_EQ(s.order(), "aefghbcd");
    s.store.add_lines(3);
    s.store.bring_back_tail(2, 3);
    EXPECT_EQ(s.order(), "abcdefgh");
}

TEST(SetAside, ChunksOf3000KeepTheOrder) {
    StoreOnMemory s;
    std::vector<std::string> lines;
    for (int i = 0; i < 20000; ++i) lines.push_back(std::to_string(i));
    s.load(lines);
    // 7,000 lines from line 101: three chunks.
    s.store.set_aside_range(101, 7000);
    for (int k = 0; k < 7000; ++k) ASSERT_EQ(s.fetch(static_cast<std::uint16_t>(13001 + k)), std::to_string(100 + k));
    EXPECT_EQ(s.fetch(101), "7100");
    EXPECT_EQ(s.fetch(13000), "19999");
    s.store.bring_back_tail(101, 7000);
    for (int k = 0; k < 20000; ++k) ASSERT_EQ(s.fetch(static_cast<std::uint16_t>(k + 1)), std::to_string(k)) << k;
}

// Added lines are stored at the end of the table, so an insertion is an addition followed by
// bringing the tail to its place: abcxy becomes axybc.
TEST(BringBack, NewLinesAtTheEndTakeTheirPlace) {
    StoreOnMemory s;
    s.load(lines_named("abc"));
    s.add("x");
    s.add("y");
    s.store.add_lines(2);
    s.store.bring_back_tail(2, 2);  // inserted after line 1
    EXPECT_EQ(s.order(), "axybc");
    // The count is returned even though there is nothing to move past.
    EXPECT_EQ(s.store.bring_back_tail(1, 5), 5);  // the whole table: nothing moves
    EXPECT_EQ(s.order(), "axybc");
}

TEST(BringBack, TheEditorFormMakesThePositionCurrent) {
    HeadlessMachine machine;
    Editor editor{machine.machine()};
    machine.memory().resize_program(machine.memory().program_image());
    editor.store.set_memory_available(4064 + 1538);
    for (const char* text : {"a", "b", "c", "x"}) ASSERT_EQ(editor.store.store_new_line(as_bytes(text), 0), StoreFailure::none);
    editor.store.add_lines(4);
    // The current line starts away from position 2, so that the check below shows it was set by
    // the call.
    editor.window.current_line = 4;
    // This is the editor's function, not the store's method of the same name: it moves the entry
    // and also sets the current line.
    EXPECT_EQ(bring_back_tail(editor, 2, 1), 1);
    EXPECT_EQ(editor.window.current_line, 2);
    std::array<std::uint8_t, 1024> line{};
    ASSERT_EQ(editor.store.fetch_line(2, line), 1);
    EXPECT_EQ(line[0], 'x');
    editor.store.release_store();
}

TEST(EntryMoves, DownAndUpAcrossTableBlocks) {
    StoreOnMemory s;
    std::vector<std::string> lines;
    for (int i = 0; i < 8200; ++i) lines.push_back(std::to_string(i));
    s.load(lines);
    // Indexes count from 0 and a table block holds 8,192 entries, so entries 8195 to 8199 lie in
    // the second block and 8185 to 8189 in the first.
    s.store.move_entries_down(8195, 8185, 5);  // from the second block into the first
    for (int k = 0; k < 5; ++k) EXPECT_EQ(s.fetch(static_cast<std::uint16_t>(8186 + k)), std::to_string(8195 + k));
    // The first argument is the end of the range, not its start. Source and target share 8187 to
    // 8189, so copying from the low end would overwrite entries not yet moved.
    ASSERT_EQ(s.store.move_entries_up(8190, 10, 7), StoreFailure::none);  // entries 8180..8189 to 8187..8196
    // The first five come from 8180 to 8184. The other five were at 8185 to 8189, which the move
    // down had filled with "8195" to "8199", hence 8190 + k.
    for (int k = 0; k < 10; ++k) EXPECT_EQ(s.fetch(static_cast<std::uint16_t>(8188 + k)), k < 5 ? std::to_string(8180 + k) : std::to_string(8190 + k));
    // Moves of no entries change nothing and succeed: index 5, the target here, still reads "5".
    s.store.move_entries_down(10, 5, 0);
    EXPECT_EQ(s.store.move_entries_up(10, 0, 3), StoreFailure::none);
    EXPECT_EQ(s.fetch(6), "5");
}

TEST(DeletionRecords, ShiftOnlyThoseAfterTheLine) {
    StoreOnMemory s;
    for (const DeletionRecord record : {DeletionRecord{5, 2}, {10, 1}, {11, 4}, {3, 3}}) s.store.push_deletion(record);
    s.store.shift_deletion_records(10, 3);
    const std::vector<std::pair<int, int>> after_insert{{5, 2}, {10, 1}, {14, 4}, {3, 3}};
    std::vector<std::pair<int, int>> seen;
    for (const auto& r : s.store.deletion_records()) seen.emplace_back(r.first_line, r.count);
    EXPECT_EQ(seen, after_insert);
    s.store.shift_deletion_records(4, -1);
    seen.clear();
    for (const auto& r : s.store.deletion_records()) seen.emplace_back(r.first_line, r.count);
    const std::vector<std::pair<int, int>> after_join{{4, 2}, {9, 1}, {13, 4}, {3, 3}};
    EXPECT_EQ(seen, after_join);
}

}  // namespace
}  // namespace talvek::test

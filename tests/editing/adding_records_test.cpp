// Adding, splitting and joining on a text that keeps deleted lines for restoring: the set-aside
// entries stay behind the live lines and the deletion records follow the new line numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/adding.hpp"
#include "editor/editor.hpp"
#include "support/headless.hpp"

namespace talvek {
namespace {

// Works on an editor directly, without pressing keys, so that the store's entries, marks and
// deletion records can be compared after each operation.
class AddingRecords : public ::testing::Test {
protected:
    // Order matters: all seven texts go in as entries first, then only the first five are counted
    // as live. That leaves "X" and "Y" behind them as set-aside entries, for which the two records
    // are then pushed.
    AddingRecords() {
        auto& memory = machine.memory();
        memory.resize_program(memory.program_image() + 0x11);
        editor.store.set_memory_available(73264);
        editor.file.file_open = true;
        editor.flags.set(Flag::IN_DATA_AREA);
        // Five live lines, then two deleted ones kept for restoring: "X" (deleted from before
        // line 2) and "Y" (deleted from before line 5).
        for (const char* text : {"a", "b", "c1 c2", "d", "e", "X", "Y"}) store(text);
        editor.store.add_lines(5);
        editor.store.push_deletion({2, 1});
        editor.store.push_deletion({5, 1});
    }

    // Stores with the loaded origin, so a line marked as added in a test can only come from the
    // operation under test.
    void store(const std::string& text) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        ASSERT_EQ(editor.store.store_new_line({bytes, text.size()}, origin_loaded), StoreFailure::none);
    }
    void go_to(std::uint16_t line, int column) {
        editor.window.current_line = line;
        editor.window.cursor_row = data_first_row + line - 1;
        editor.window.cursor_column = column;
        const int length = editor.store.fetch_line(line, std::span(editor.working.chars).first(longest_text_line));
        editor.working.text_end = length;
    }
    // Replaces the text from column 1 and sets the new end. The LINE_CHANGED flag is what tells
    // the storing code that the line was touched; without it a new line that is being left is
    // dropped.
    void type_into_working_copy(const std::string& text) {
        std::copy(text.begin(), text.end(), editor.working.chars.begin());
        editor.working.text_end = static_cast<int>(text.size());
        editor.flags.set(Flag::LINE_CHANGED);
    }

    // Every entry's text, live lines and set-aside ones.
    std::vector<std::string> entries() const {
        // Counts up to entry_count and not total_lines, because the set-aside entries lie beyond
        // the live lines.
        std::vector<std::string> out;
        std::array<std::uint8_t, longest_text_line> buffer{};
        for (std::uint16_t line = 1; line <= editor.store.entry_count(); ++line) {
            const int length = editor.store.fetch_line(line, buffer);
            out.emplace_back(buffer.begin(), buffer.begin() + length);
        }
        return out;
    }
    std::vector<std::uint16_t> record_lines() const {
        std::vector<std::uint16_t> out;
        for (const DeletionRecord& record : editor.store.deletion_records()) out.push_back(record.first_line);
        return out;
    }

    test::HeadlessMachine machine;
    // Built from the machine, so it must stay declared after it: members are constructed in the
    // order of their declaration.
    Editor editor{machine.machine()};
};

using Lines = std::vector<std::string>;
using Records = std::vector<std::uint16_t>;

// Column 4 of "c1 c2" is the second "c"; the blank before it does not stay on the first part. The
// record at 5 moves to 6 because a line came in above it, while the one at 2 lies before the split
// and stays.
TEST_F(AddingRecords, SplitMovesTheRecordsAfterTheNewLine) {
    go_to(3, 4);
    split_line(editor);
    EXPECT_EQ(entries(), (Lines{"a", "b", "c1", "c2", "d", "e", "X", "Y"}));
    EXPECT_EQ(editor.store.total_lines(), 6);
    EXPECT_EQ(record_lines(), (Records{2, 6}));
    EXPECT_EQ(editor.window.current_line, 4);
    EXPECT_EQ(editor.store.line_marks(3).alteration, alteration_changed);
    EXPECT_EQ(editor.store.line_marks(4).origin, origin_added);
    EXPECT_EQ(editor.store.line_marks(4).alteration, 0);
    EXPECT_EQ(editor.file.statistics.lines_added, 1);
    EXPECT_EQ(editor.store.check_invariants(), "");
}

TEST_F(AddingRecords, JoinMovesTheRecordsAfterTheLineAboveUp) {
    go_to(4, 1);
    join_lines(editor);
    EXPECT_EQ(entries(), (Lines{"a", "b", "c1 c2d", "e", "X", "Y"}));
    EXPECT_EQ(editor.store.total_lines(), 4);
    EXPECT_EQ(record_lines(), (Records{2, 4}));
    EXPECT_EQ(editor.window.current_line, 3);
    EXPECT_EQ(editor.window.cursor_column, 6);
    EXPECT_EQ(editor.file.statistics.lines_deleted, 1);
    EXPECT_EQ(editor.store.check_invariants(), "");
}

// Opening already raises the live count from 5 to 6, before any text is stored, and the invariants
// must hold in between too. LEAVE_LINE makes the storing end the adding as well.
TEST_F(AddingRecords, AStoredNewLineMovesTheRecordsAfterIt) {
    go_to(3, 1);
    ASSERT_TRUE(open_new_line(editor));
    EXPECT_EQ(editor.store.total_lines(), 6);
    EXPECT_EQ(editor.store.check_invariants(), "");
    type_into_working_copy("new");
    editor.flags.set(Flag::LEAVE_LINE);
    EXPECT_EQ(store_new_line_back(editor), NewLineStore::stored);
    EXPECT_FALSE(editor.flags.has(Flag::ADDING));
    EXPECT_EQ(entries(), (Lines{"a", "b", "new", "c1 c2", "d", "e", "X", "Y"}));
    EXPECT_EQ(record_lines(), (Records{2, 6}));
    EXPECT_EQ(editor.store.line_marks(3).origin, origin_added);
    EXPECT_EQ(editor.store.line_marks(3).alteration, 0);
    EXPECT_EQ(editor.file.statistics.lines_added, 1);
    EXPECT_EQ(editor.store.check_invariants(), "");
}

// With LEAVE_LINE set and nothing typed, the opened line is taken back: the count returns to 5 and
// the record at 5 must not stay shifted.
TEST_F(AddingRecords, ADroppedNewLineLeavesEntriesAndRecordsAsTheyWere) {
    go_to(2, 1);
    ASSERT_TRUE(open_new_line(editor));
    editor.flags.set(Flag::LEAVE_LINE);
    EXPECT_EQ(store_new_line_back(editor), NewLineStore::dropped);
    EXPECT_EQ(entries(), (Lines{"a", "b", "c1 c2", "d", "e", "X", "Y"}));
    EXPECT_EQ(editor.store.total_lines(), 5);
    EXPECT_EQ(record_lines(), (Records{2, 5}));
    EXPECT_EQ(editor.store.check_invariants(), "");
}

// The new line becomes number 6, in front of "X" and "Y" in the store. Both records point at lines
// up to 5, so neither moves. LEAVE_LINE is not set here, which is the case of Enter.
TEST_F(AddingRecords, ALineAfterTheLastLiveLineGoesBeforeTheSetAsideEntries) {
    go_to(5, 1);
    editor.window.current_line = 6;  // as Shift+F6 on the last line leaves it
    ASSERT_TRUE(open_new_line(editor));
    EXPECT_FALSE(editor.flags.has(Flag::APPEND_AT_END)) << "set-aside entries follow the live lines";
    type_into_working_copy("f");
    EXPECT_EQ(store_new_line_back(editor), NewLineStore::stored);
    EXPECT_TRUE(editor.flags.has(Flag::ADDING)) << "Enter goes on adding";
    EXPECT_EQ(entries(), (Lines{"a", "b", "c1 c2", "d", "e", "f", "X", "Y"}));
    EXPECT_EQ(record_lines(), (Records{2, 5}));
}

}  // namespace
}  // namespace talvek

// The line store's memory: table blocks, text blocks, limits, snapshots and release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/store_fixture.hpp"

namespace talvek::test {
namespace {

using platform::Paragraphs;

// Entry k reads "k", counting from 1, so a fetch shows at once whether an entry has moved.
std::vector<std::string> numbered(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) lines.push_back(std::to_string(i));
    return lines;
}

// An entry takes three bytes and a table block holds 8,192 of them, so index 8191 starts at byte
// 24,573 and 8192 opens the next block. Index 60000 is the last one: seven blocks cover 57,344
// entries, and the remaining 2,656 put it at byte 7,968 of slot 7.
TEST(LineTable, LocatesEntriesInTheirBlocks) {
    struct Case { std::uint16_t index; int slot; int position; };
    for (const Case c : {Case{0, 0, 0}, Case{1, 0, 3}, Case{8191, 0, 24573}, Case{8192, 1, 0},
                         Case{16385, 2, 3}, Case{60000, 7, (60000 - 57344) * 3}}) {
        const EntryLocation where = LineStore::locate_entry(c.index);
        EXPECT_EQ(where.slot, c.slot) << c.index;
        EXPECT_EQ(where.position, c.position) << c.index;
    }
}

// 8,192 entries fill the first table block exactly, and the second is taken only when an entry
// needs it. The drop of 1,538 paragraphs is that block alone; the text went into a block already
// held.
TEST(LineTable, Entry8192TakesTheSecondTableBlock) {
    StoreOnMemory s;
    s.load(numbered(8192));
    EXPECT_EQ(s.store.table_blocks(), 1);
    EXPECT_EQ(s.fetch(8192), "8192");
    const Paragraphs before = s.store.memory_not_allocated();
    ASSERT_EQ(s.add("8193"), StoreFailure::none);
    EXPECT_EQ(s.store.table_blocks(), 2);
    EXPECT_EQ(before - s.store.memory_not_allocated(), 1538u);
    EXPECT_EQ(s.fetch(8193), "8193");
    EXPECT_EQ(s.fetch(8192), "8192");
}

// The limit is on entries, so an empty line, which needs no text, is refused too. A full table is
// reported apart from a lack of memory and leaves the memory-full mark unset. 60,001 entries take
// eight table blocks, the last one partly filled.
TEST(LineTable, HoldsAtMost60001Entries) {
    StoreOnMemory s;
    for (int i = 0; i < 60001; ++i) ASSERT_EQ(s.add("x" + std::to_string(i % 97)), StoreFailure::none) << i;
    EXPECT_EQ(s.store.entry_count(), 60001);
    EXPECT_EQ(s.add("one more"), StoreFailure::table_full);
    EXPECT_EQ(s.add(""), StoreFailure::table_full);
    EXPECT_EQ(s.store.entry_count(), 60001);
    EXPECT_FALSE(s.store.memory_full());
    EXPECT_EQ(s.store.table_blocks(), 8);
    EXPECT_EQ(s.fetch(60001), "x" + std::to_string(60000 % 97));
}

// The next entry is index 8192, the first of the second block, as when that block was taken. An
// entry count at a block boundary therefore does not by itself call for a new block: the number of
// blocks held counts too.
TEST(LineTable, EntryCountFallingToABlockBoundaryReusesTheHeldBlock) {
    StoreOnMemory s;
    s.load(numbered(8193));
    // A join removes an entry: the count falls back to 8,192 while two table blocks are held.
    s.store.close_entry_at(8192);
    const Paragraphs before = s.store.memory_not_allocated();
    ASSERT_EQ(s.add("again"), StoreFailure::none);
    EXPECT_EQ(s.store.table_blocks(), 2);
    EXPECT_EQ(s.store.memory_not_allocated(), before);
    EXPECT_EQ(s.fetch(8192), "8193");
    EXPECT_EQ(s.fetch(8193), "again");
}

TEST(LineTable, MovingUpTakesTheTableBlockItReaches) {
    StoreOnMemory s;
    s.load(numbered(8192));
    ASSERT_EQ(s.store.open_entry_at(1), StoreFailure::none);  // open room at line 1
    EXPECT_EQ(s.store.table_blocks(), 2);
    EXPECT_EQ(s.fetch(2), "1");
    EXPECT_EQ(s.fetch(8193), "8192");
    // The new line is stored at the end and its entry moved into the reserved place.
    ASSERT_EQ(s.add("new", origin_added), StoreFailure::none);
    // The new line was stored at index 8193, behind the 8,193 entries there after the opening. Its
    // entry is copied to index 0 and the one left at the end, entry 8194 counting from 1, is
    // closed. The origin mark travels with the entry.
    s.store.move_entries_down(8193, 0, 1);
    s.store.close_entry_at(8194);
    EXPECT_EQ(s.fetch(1), "new");
    EXPECT_EQ(s.store.line_marks(1).origin, origin_added);
}

// With four bytes beside each text, the numbers to 8192 need 64,429 bytes. That passes the fill
// limit of 63,978, so a second text block is taken and nothing is left for a second table block.
// The refused move must leave the entries as they were.
TEST(LineTable, MovingUpFailsWithoutMemoryOrRoom) {
    StoreOnMemory s(2 * 4064 + 1538);
    s.load(numbered(8192));
    EXPECT_EQ(s.store.move_entries_up(8192, 1, 1), StoreFailure::out_of_memory);
    EXPECT_TRUE(s.store.memory_full());
    EXPECT_EQ(s.store.table_blocks(), 1);
    EXPECT_EQ(s.fetch(8192), "8192");
    // There is no memory for this move either, but the limit on entries is what gets reported.
    EXPECT_EQ(s.store.move_entries_up(60001, 1, 1), StoreFailure::table_full);
}

TEST(TextBlocks, FullBlocksAndTheFillLimit) {
    StoreOnMemory s;
    const std::string thousand(1000, 'a');
    s.load(std::vector<std::string>(63, thousand));
    // 63 lines of 1,004 bytes end at 63,252, below the fill limit 63,978: one more fits.
    EXPECT_EQ(s.store.fill_offset(), 63252u);
    // The limit lies 1,030 bytes before the end of the block. A line may start anywhere below it
    // and run past it, as the next one does.
    EXPECT_EQ(s.store.fill_limit(), 63978u);
    ASSERT_EQ(s.add(thousand), StoreFailure::none);
    EXPECT_EQ(s.store.text_blocks(), 1);
    EXPECT_EQ(s.store.fill_offset(), 64256u);  // past the limit, inside the 65,008 bytes
    ASSERT_EQ(s.add("next"), StoreFailure::none);
    EXPECT_EQ(s.store.text_blocks(), 2);
    // Entries count from 0 here, so 64 is the 65th line, "next", at the start of the second block.
    EXPECT_EQ(s.store.entry(64).block, 2);
    EXPECT_EQ(s.store.entry(64).offset, 0);
    EXPECT_EQ(s.store.text_block_bytes(1), 65008u);
    EXPECT_EQ(s.store.memory_not_allocated(), whole_store - 1538 - 2 * 4064);
}

TEST(TextBlocks, TheLastBlockTakesWhatIsLeft) {
    // One full text block and a table block, then 3,000 paragraphs left.
    StoreOnMemory s(4064 + 1538 + 3000);
    ASSERT_EQ(s.add("first"), StoreFailure::none);
    EXPECT_EQ(s.store.memory_not_allocated(), 3000u);
    s.store.add_lines(1);
    // Fill the first block to its limit.
    while (s.store.fill_offset() < s.store.fill_limit()) ASSERT_EQ(s.add(std::string(900, 'b')), StoreFailure::none);
    // Taking room for text allocates the block without storing a line, so its size can be read
    // while it is still empty.
    const FillRoom room = s.store.ensure_fill_room();
    ASSERT_EQ(room.failure, StoreFailure::none);
    EXPECT_EQ(room.block, 2);
    EXPECT_EQ(room.offset, 0);
    // 3,000 paragraphs are 48,000 bytes, of which 16 are not for text. The fill limit again lies
    // 1,030 bytes before the end. The cost below counts the whole 3,000, as that is what the
    // memory count lost.
    EXPECT_EQ(s.store.text_block_bytes(2), 47984u);
    EXPECT_EQ(s.store.fill_limit(), 46954u);
    EXPECT_EQ(s.store.memory_not_allocated(), 0u);
    EXPECT_EQ(s.store.newest_text_block_cost(), 3000u);
}

// The paragraphs a store starts with, and whether a first text block can be had from them.
struct SmallestBlockCase {
    Paragraphs left;
    bool taken;
};

class SmallestTextBlock : public ::testing::TestWithParam<SmallestBlockCase> {};

// No line is stored, so no table block takes part and left goes to text alone. A refused block
// costs nothing but sets the memory-full mark.
TEST_P(SmallestTextBlock, NeedsThreeThousandBytes) {
    const SmallestBlockCase c = GetParam();
    StoreOnMemory s(c.left);
    const FillRoom room = s.store.ensure_fill_room();
    EXPECT_EQ(room.failure == StoreFailure::none, c.taken);
    EXPECT_EQ(s.store.memory_full(), !c.taken);
    EXPECT_EQ(s.store.text_blocks(), c.taken ? 1 : 0);
    // A block takes everything left when that is less than a full 4,064, and the largest size
    // tried is 4,063, so 0 remains in each case where one is taken.
    EXPECT_EQ(s.store.memory_not_allocated(), c.taken ? 0 : c.left);
}

// 189 paragraphs give a block of 188 (3,008 bytes); 188 would give 2,992 bytes.
INSTANTIATE_TEST_SUITE_P(Sizes, SmallestTextBlock,
                         ::testing::Values(SmallestBlockCase{0, false}, SmallestBlockCase{1, false},
                                           SmallestBlockCase{188, false}, SmallestBlockCase{189, true},
                                           SmallestBlockCase{4063, true}));

TEST(TextBlocks, AtMostFifteen) {
    StoreOnMemory s(20 * 4064 + 1538);
    // Both conditions are needed: without the first the loop would end at the first full block,
    // without the second the fifteenth would still have room.
    while (s.store.text_blocks() < 15 || s.store.fill_offset() < s.store.fill_limit())
        ASSERT_EQ(s.add(std::string(1000, 'c')), StoreFailure::none);
    EXPECT_EQ(s.store.text_blocks(), 15);
    // Reported as out of memory although five blocks' worth, 20,320 paragraphs, is still
    // unallocated: the number of text blocks is the limit here.
    EXPECT_EQ(s.add("more"), StoreFailure::out_of_memory);
    EXPECT_TRUE(s.store.memory_full());
    EXPECT_EQ(s.store.memory_not_allocated(), 20u * 4064 + 1538 - 15 * 4064 - 1538);
}

// The memory is exactly one full text block and one table block. The entry count must stay as it
// was when the text finds no room, or the table would hold a line without its text.
TEST(OutOfMemory, NewLineAddsNoEntry) {
    StoreOnMemory s(4064 + 1538);
    ASSERT_EQ(s.add("first"), StoreFailure::none);
    while (s.store.fill_offset() < s.store.fill_limit()) ASSERT_EQ(s.add(std::string(1000, 'd')), StoreFailure::none);
    const std::uint16_t count = s.store.entry_count();
    EXPECT_EQ(s.add("no room"), StoreFailure::out_of_memory);
    EXPECT_TRUE(s.store.memory_full());
    EXPECT_EQ(s.store.entry_count(), count);
    EXPECT_EQ(s.fetch(1), "first");
}

// The text is written before its entry is made, and the fill offset moves on only once both have
// succeeded. The next line therefore starts at 0 again and no space is lost.
TEST(OutOfMemory, NoTableBlockLeavesTextForTheNextLine) {
    StoreOnMemory s(4064 + 100);  // a text block, but no room for a table block
    EXPECT_EQ(s.add("abc"), StoreFailure::out_of_memory);
    EXPECT_TRUE(s.store.memory_full());
    EXPECT_EQ(s.store.entry_count(), 0);
    EXPECT_EQ(s.store.fill_offset(), 0u);  // the text written is beyond the fill offset
}

// The store's own count still shows enough memory here, so the refusal comes from the allocation
// itself. Nothing may be deducted for a block that was not obtained, and an addition works again
// as soon as allocations do.
TEST(OutOfMemory, TheOperatingSystemMayRefuse) {
    StoreOnMemory s;
    s.memory.refuse_allocations(true);
    EXPECT_EQ(s.add("abc"), StoreFailure::out_of_memory);
    EXPECT_TRUE(s.store.memory_full());
    EXPECT_EQ(s.store.memory_not_allocated(), whole_store);
    s.memory.refuse_allocations(false);
    EXPECT_EQ(s.add("abc"), StoreFailure::none);
}

// Origin and alteration are kept apart: a change leaves the origin alone. Alterations add up, so a
// moved line that is then changed has both marks, 3. Replacing an empty line with empty text still
// marks it as changed but takes no space.
TEST(Marks, OriginsAndAlterations) {
    StoreOnMemory s;
    s.load({"loaded", "copy"});
    ASSERT_EQ(s.add("typed", origin_added), StoreFailure::none);
    ASSERT_EQ(s.add("", origin_inserted), StoreFailure::none);
    EXPECT_EQ(s.store.line_marks(3).origin, origin_added);
    EXPECT_EQ(s.store.line_marks(4).origin, origin_inserted);
    s.store.set_line_mark(1, alteration_moved);
    ASSERT_EQ(s.replace(1, "loaded and changed"), StoreFailure::none);
    EXPECT_EQ(s.store.line_marks(1).alteration, 3);  // moved/changed
    EXPECT_EQ(s.store.line_marks(1).origin, 0);
    ASSERT_EQ(s.replace(4, ""), StoreFailure::none);
    EXPECT_EQ(s.store.line_marks(4).alteration, alteration_changed);
    EXPECT_EQ(s.store.entry(3).block, 0);  // still no text
    EXPECT_EQ(s.store.line_marks(2).alteration, 0);
}

TEST(RawRecords, CopiedUnencodedWithAShortLastRecord) {
    StoreOnMemory s;
    s.store.set_raw_view(true);
    std::string file;
    // 7 has no factor in common with 256, so the 150 bytes all differ, with zero and high values
    // among them that a text line could not hold as they stand.
    for (int i = 0; i < 150; ++i) file += static_cast<char>(i * 7 % 256);
    ASSERT_EQ(s.store.store_raw_record(as_bytes(file.substr(0, 72)), 0), StoreFailure::none);
    ASSERT_EQ(s.store.store_raw_record(as_bytes(file.substr(72, 72)), 0), StoreFailure::none);
    ASSERT_EQ(s.store.store_raw_record(as_bytes(file.substr(144)), 0), StoreFailure::none);
    // Raw records have no end mark, so the length of the last one must be told: 150 - 2 * 72 = 6.
    // The fill offset of 150 shows that nothing is stored between them.
    s.store.set_last_record_length(6);
    s.store.add_lines(3);
    EXPECT_EQ(s.store.fill_offset(), 150u);
    EXPECT_EQ(s.fetch(1), file.substr(0, 72));
    EXPECT_EQ(s.fetch(2), file.substr(72, 72));
    EXPECT_EQ(s.fetch(3), file.substr(144));
    EXPECT_EQ(s.store.check_invariants(), "");
}

// The 300 lines of 904 bytes need 271,200 bytes and pass entry 8,192, so a table block is taken in
// between the text blocks. The roll-back has to return both kinds, and the counts, the fill offset
// and the free memory must be as at the snapshot.
TEST(Snapshots, RollBackReleasesNewerBlocksNewestFirst) {
    StoreOnMemory s;
    s.load(numbered(8000));
    const Paragraphs before = s.store.memory_not_allocated();
    const std::size_t blocks_before = s.memory.blocks_in_use();
    const std::uint32_t fill_before = s.store.fill_offset();
    s.store.take_store_snapshot();
    const std::string line(900, 'e');
    for (int i = 0; i < 300; ++i) ASSERT_EQ(s.add(line), StoreFailure::none);  // a new table and text blocks
    EXPECT_EQ(s.store.table_blocks(), 2);
    EXPECT_GE(s.store.text_blocks(), 4);
    s.store.roll_back_store();
    EXPECT_EQ(s.store.entry_count(), 8000);
    EXPECT_EQ(s.store.total_lines(), 8000);
    EXPECT_EQ(s.store.table_blocks(), 1);
    EXPECT_EQ(s.store.text_blocks(), 1);
    EXPECT_EQ(s.store.fill_offset(), fill_before);
    EXPECT_EQ(s.store.memory_not_allocated(), before);
    EXPECT_EQ(s.memory.blocks_in_use(), blocks_before);
    EXPECT_EQ(s.fetch(8000), "8000");
    ASSERT_EQ(s.add("after"), StoreFailure::none);
    EXPECT_EQ(s.fetch(8001), "after");
}

// A block smaller than 4,064 takes all the memory left, so no other can follow it and only the
// newest can be small. Once the one of 500 is gone, the block before it must count as 4,064, not
// 500.
TEST(Snapshots, RollBackAfterASmallLastBlockCountsTheOlderOnesAsFull) {
    StoreOnMemory s(2 * 4064 + 1538 + 500);
    s.load({"x"});
    s.store.take_store_snapshot();
    for (int i = 0; i < 200; ++i) {
        if (s.add(std::string(1000, 'f')) != StoreFailure::none) break;
    }
    EXPECT_EQ(s.store.text_blocks(), 3);
    EXPECT_EQ(s.store.newest_text_block_cost(), 500u);
    s.store.roll_back_store();
    EXPECT_EQ(s.store.memory_not_allocated(), 4064u + 500u);
    EXPECT_EQ(s.store.newest_text_block_cost(), 4064u);
}

TEST(Snapshots, TextAChangedLineContinuesInSurvivesTheRollBack) {
    StoreOnMemory s;
    s.load({"abc", "def"});
    s.store.take_store_snapshot();
    ASSERT_EQ(s.replace(1, "abc and much more"), StoreFailure::none);
    ASSERT_EQ(s.add("added"), StoreFailure::none);
    s.store.roll_back_store();
    EXPECT_EQ(s.store.entry_count(), 2);
    ASSERT_EQ(s.add("a later line"), StoreFailure::none);
    EXPECT_EQ(s.fetch(1), "abc and much more");
    EXPECT_EQ(s.fetch(3), "a later line");
}

// 20,000 entries take three table blocks besides their text, so several blocks of both kinds are
// given back. The counts, the longest length and the deletion records start afresh, while the
// memory the store may use stays the same, and it can be loaded again.
TEST(Release, GivesBackEveryBlock) {
    StoreOnMemory s;
    s.load(numbered(20000));
    s.store.raise_longest_line_length(17);
    s.store.push_deletion({3, 4});
    ASSERT_GT(s.memory.blocks_in_use(), 3u);
    s.store.release_store();
    EXPECT_EQ(s.memory.blocks_in_use(), 0u);
    EXPECT_EQ(s.memory.free_paragraphs(), whole_store);
    EXPECT_EQ(s.store.memory_not_allocated(), whole_store);
    EXPECT_EQ(s.store.memory_available(), whole_store);
    EXPECT_EQ(s.store.entry_count(), 0);
    EXPECT_EQ(s.store.total_lines(), 0);
    EXPECT_EQ(s.store.longest_line_length(), 0);
    EXPECT_TRUE(s.store.deletion_records().empty());
    s.store.take_store_snapshot();
    s.store.roll_back_store();  // a snapshot after release is empty too
    s.load({"again"});
    EXPECT_EQ(s.fetch(1), "again");
}

}  // namespace
}  // namespace talvek::test

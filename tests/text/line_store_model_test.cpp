// The store against a plain model: random additions, changes, reorderings and roll-backs on a
// small memory, with every line read back and the invariants checked as it goes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/store_fixture.hpp"

namespace talvek::test {
namespace {

// Makes the same random edit on a line store and on a plain vector of strings, so that the vector
// tells how each line must read afterwards. step() does one edit, and for an addition or a change
// it touches the model only when the store reports success; expect_same() then compares the two. A
// step ends with the store's line count level with the model, which the next one starts from. The
// caller gives the seed, so a failing run can be repeated.
class StoreAgainstModel {
public:
    explicit StoreAgainstModel(platform::Paragraphs memory, unsigned seed) : s(memory), random(seed) {}

    // Gives at most 1,024 characters: one text in eight is 0 to 1,024 long, the others 0 to 59.
    // Trailing blanks are dropped because the store does not give them back, and the model must
    // hold what a fetch returns.
    std::string random_text() {
        static const std::string alphabet = "abcdefgh     \xB0\xE9\x82\xFF\x03\x7F";
        const std::size_t length = pick(8) == 0 ? pick(1025) : pick(60);
        std::string text;
        while (text.size() < length) {
            if (pick(30) == 0) text += std::string(pick(260), ' ');
            text += alphabet[pick(alphabet.size())];
        }
        // A run of blanks can overshoot: 9 characters, a run of 200 and one more make 210 where 10
        // were wanted. The cut comes before the trimming, since it can itself leave blanks at the
        // end.
        text.resize(length);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }

    void step() {
        const std::size_t entries = model.size();
        switch (pick(9)) {
        case 0:
        case 1: {  // a new line at the end
            const std::string text = random_text();
            if (s.add(text) == StoreFailure::none) model.push_back(text);
            break;
        }
        case 2:
        case 3: {  // change a line
            if (entries == 0) break;
            const std::size_t index = pick(entries);
            const std::string text = random_text();
            // Store lines count from 1, the model from 0. A failed change must leave the old text
            // readable, so the model keeps it too.
            if (s.replace(static_cast<std::uint16_t>(index + 1), text) == StoreFailure::none) model[index] = text;
            break;
        }
        case 4: {  // set a range aside before a table end
            if (entries == 0) break;
            const std::size_t end = 1 + pick(entries);
            const std::size_t first = 1 + pick(end);
            // Keeps the range within the table end: with end 6 and first 5, count is 1 or 2.
            const std::size_t count = 1 + pick(end - first + 1);
            s.store.set_aside_range(static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(count),
                                    static_cast<std::uint16_t>(end));
            // With end 6, first 2 and count 2, 123456 becomes 145623; entries after end stay where
            // they are.
            std::rotate(model.begin() + static_cast<long>(first - 1), model.begin() + static_cast<long>(first - 1 + count),
                        model.begin() + static_cast<long>(end));
            break;
        }
        case 5: {  // bring a tail back
            if (entries == 0) break;
            const std::size_t end = 1 + pick(entries);
            const std::size_t count = 1 + pick(end);
            const std::size_t position = 1 + pick(end - count + 1);
            s.store.bring_back_tail(static_cast<std::uint16_t>(position), static_cast<std::uint16_t>(count),
                                    static_cast<std::uint16_t>(end));
            // The reverse of the case above: with end 6, count 2 and position 2, 145623 becomes
            // 123456.
            std::rotate(model.begin() + static_cast<long>(position - 1), model.begin() + static_cast<long>(end - count),
                        model.begin() + static_cast<long>(end));
            break;
        }
        case 6: {  // open a place for a new line and fill it, as adding a line does
            const std::size_t place = pick(entries + 1);
            if (s.store.open_entry_at(static_cast<std::uint16_t>(place + 1)) != StoreFailure::none) break;
            const std::string text = random_text();
            if (s.add(text) == StoreFailure::none) {
                // Entry moves count from 0. With three entries and place 1, the opened place is
                // index 1 and the new line index 4, so 4 is copied to 1 and entry 5 is closed.
                s.store.move_entries_down(static_cast<std::uint16_t>(entries + 1), static_cast<std::uint16_t>(place), 1);
                s.store.close_entry_at(static_cast<std::uint16_t>(entries + 2));  // the copy left at the end
                model.insert(model.begin() + static_cast<long>(place), text);
            } else {  // drop the place again
                s.store.close_entry_at(static_cast<std::uint16_t>(place + 1));
            }
            break;
        }
        case 7: {  // remove an entry, as joining does
            if (entries == 0) break;
            const std::size_t index = pick(entries);
            s.store.close_entry_at(static_cast<std::uint16_t>(index + 1));
            model.erase(model.begin() + static_cast<long>(index));
            break;
        }
        case 8: {  // an addition of several lines, kept or rolled back
            s.store.take_store_snapshot();
            const std::size_t before = model.size();
            bool failed = false;
            for (std::size_t n = pick(40); n > 0 && !failed; --n) {
                if (pick(4) == 0 && !model.empty()) {  // a line changed meanwhile, as a split does
                    const std::size_t index = pick(model.size());
                    const std::string text = random_text();
                    if (s.replace(static_cast<std::uint16_t>(index + 1), text) == StoreFailure::none) model[index] = text;
                    continue;
                }
                const std::string text = random_text();
                failed = s.add(text) != StoreFailure::none;
                if (!failed) model.push_back(text);
            }
            // Only a failed addition forces the roll-back; after a failed change the loop goes on.
            if (failed || pick(2) == 0) {
                s.store.roll_back_store();
                // Drops the added lines but keeps new texts of older lines, as the roll-back does
                // not undo a change.
                model.resize(before);
                s.store.set_memory_full(false);
            }
            break;
        }
        }
        // Every entry is a line of the text here: the lines stored by an addition join it.
        ASSERT_LE(s.store.total_lines(), model.size());
        // The assertion above keeps this unsigned difference from wrapping.
        s.store.add_lines(static_cast<std::uint16_t>(model.size() - s.store.total_lines()));
    }

    // A failed ASSERT leaves only this function, so the tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void expect_same() {
        ASSERT_EQ(s.store.entry_count(), model.size());
        for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(s.fetch(static_cast<std::uint16_t>(i + 1)), model[i]) << i;
        ASSERT_EQ(s.store.check_invariants(), "");
    }

    StoreOnMemory s;
    std::vector<std::string> model;

private:
    // Gives 0 to below - 1, and 0 when below is 0, where the remainder would be undefined.
    std::size_t pick(std::size_t below) { return below == 0 ? 0 : random() % below; }
    std::mt19937 random;
};

TEST(StoreModel, RandomEditsOnAFullSizedStore) {
    StoreAgainstModel run(whole_store, 7);
    for (int i = 0; i < 4000; ++i) {
        run.step();
        if (i % 20 == 0) {
            ASSERT_NO_FATAL_FAILURE(run.expect_same()) << "step " << i;
        }
    }
    ASSERT_NO_FATAL_FAILURE(run.expect_same());
}

// The 11,604 paragraphs are two full text blocks of 4,064, two table blocks of 1,538 and 400 over,
// so edits soon meet failures, after which the store must still match the model.
TEST(StoreModel, RandomEditsWhileMemoryRunsOut) {
    for (unsigned seed : {1u, 2u, 3u}) {
        StoreAgainstModel run(2 * 4064 + 2 * 1538 + 400, seed);
        for (int i = 0; i < 3000; ++i) {
            run.step();
            if (i % 20 == 0) {
                ASSERT_NO_FATAL_FAILURE(run.expect_same()) << "seed " << seed << " step " << i;
            }
        }
        ASSERT_NO_FATAL_FAILURE(run.expect_same());
        run.s.store.release_store();
        EXPECT_EQ(run.s.memory.blocks_in_use(), 0u);
        run.model.clear();
    }
}

}  // namespace
}  // namespace talvek::test

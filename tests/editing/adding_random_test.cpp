// Random keys among the line-structure keys: the checked build's invariant check runs after every
// key and stops at the first that breaks the window, the cursor or the store.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "support/headless.hpp"

namespace talvek {
namespace {

namespace key = test::key;

// Queues all the keys first and then runs them in one go. The generator starts from a fixed seed,
// so a failing sequence comes back on the next run.
void run_random_keys(test::MachineOptions options, const std::string& text, unsigned seed, int count) {
    // Repeated entries weigh the choice: Right stands three times among the 30 keys and so comes
    // up about one time in ten, F6, F7 and Enter twice.
    const std::array<platform::KeyWord, 30> keys{
        key::f6,        key::shift_f6,  key::f7,        key::shift_f7,  key::f6,        key::f7,
        key::enter,     key::enter,     key::esc,       key::up,        key::down,      key::pgdn,
        key::right,     key::right,     key::right,     key::left,      key::home,      key::end,
        key::tab,       key::shift_tab, key::f3,        key::ctrl_pgdn, key::backspace, key::del,
        key::typed('a'), key::typed('b'), key::typed(' '), key::typed('Z'), key::ins,   key::typed('1')};
    test::HeadlessMachine m(options);
    m.write_file("random.txt", text);
    m.start("random.txt");
    std::mt19937 random(seed);
    for (int i = 0; i < count; ++i) m.queue(keys[random() % keys.size()]);
    m.run();
    ASSERT_FALSE(m.ended());
    m.press(key::esc);
    m.press(key::f8);
    const std::string saved = m.file("random.txt");
    // An unchanged or emptied file says nothing about line ends, so only other results are looked
    // at.
    if (saved != text && !saved.empty()) {
        EXPECT_TRUE(saved.ends_with("\r\n")) << "every line keeps the file's CR LF, and no Ctrl-Z is added";
    }
}

// Every fifth line is empty, 12 of the 60, so splits, joins and word stops also meet lines without
// words.
TEST(AddingRandomKeys, StructureKeysKeepTheEditorSound) {
    std::string text;
    for (int i = 1; i <= 60; ++i) text += (i % 5 == 0 ? std::string() : "  word " + std::to_string(i) + " more") + "\r\n";
    for (unsigned seed : {11u, 12u}) run_random_keys({}, text, seed, 3000);
}

// The 612 lines take 104 bytes each in the store, 63,648 in all, so a few added lines are enough
// to reach the refusals for lack of room.
TEST(AddingRandomKeys, StructureKeysNearFullMemoryKeepTheEditorSound) {
    test::MachineOptions little;
    little.memory = 4064 + 1538 + 100;
    std::string text;
    for (int i = 0; i < 612; ++i) text += std::string(100, 'x') + "\r\n";
    for (unsigned seed : {21u}) run_random_keys(little, text, seed, 800);
}

}  // namespace
}  // namespace talvek

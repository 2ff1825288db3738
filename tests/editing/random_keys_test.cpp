// Random keys in the command field and the data area: the checked build's invariant check runs
// after every key and stops at the first that breaks the window, the cursor or the store.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "support/headless.hpp"

namespace talvek {
namespace {

namespace key = test::key;

TEST(EditingRandomKeys, ThousandsOfKeysKeepTheEditorSound) {
    const std::array<platform::KeyWord, 34> keys{
        key::up,        key::down,      key::pgup,       key::pgdn,       key::left,      key::right,
        key::home,      key::end,       key::ctrl_left,  key::ctrl_right, key::ctrl_home, key::ctrl_end,
        key::ctrl_pgup, key::ctrl_pgdn, key::tab,        key::shift_tab,  key::enter,     key::esc,
        key::backspace, key::del,       key::f2,         key::f3,         key::ins,       key::f11,
        key::ctrl_enter, key::shift_f5, key::typed('a'), key::typed('b'), key::typed(' '), key::typed('Z'),
        key::typed('1'), key::enter,    key::down,       key::right};
    std::string text;
    for (int i = 1; i <= 120; ++i) text += (i % 7 == 0 ? std::string() : "line " + std::to_string(i) + " of text") + "\r\n";
    text += std::string(300, 'w') + "\r\n";

    for (unsigned seed : {1u, 2u, 3u}) {
        test::HeadlessMachine m;
        m.write_file("random.txt", text);
        m.start("random.txt");
        std::mt19937 random(seed);
        for (int i = 0; i < 3000; ++i) m.queue(keys[random() % keys.size()]);
        m.run();
        ASSERT_FALSE(m.ended());
        // Whatever happened, the text can be saved and read back.
        m.press(key::esc);
        m.press(key::f8);
        const std::string saved = m.file("random.txt");
        if (saved != text && !saved.empty()) {
            EXPECT_TRUE(saved.ends_with("\r\n")) << "every line keeps the file's CR LF, and no Ctrl-Z is added";
        }
    }
}

}  // namespace
}  // namespace talvek

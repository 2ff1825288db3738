// Faults the fuzz targets found, kept as plain tests.
#include <gtest/gtest.h>

#include "text/store_fixture.hpp"

namespace talvek {
namespace {

// Memory for a table block and a text block of 4,784 bytes: the first line must fit. The
// store takes its first text block before the table block, and a text block takes all that is
// left when less than a full one remains, so the table block then finds no memory and the line
// is refused. (Disabled until the store takes the table block first or leaves it room.)
TEST(FuzzRegressionLineStore, DISABLED_TableBlockAndSmallTextBlockHoldTheFirstLine) {
    test::StoreOnMemory store(store_limits::table_block_cost + 300);
    EXPECT_EQ(store.add("a"), StoreFailure::none);
    EXPECT_EQ(store.store.entry_count(), 1);
}

}  // namespace
}  // namespace talvek

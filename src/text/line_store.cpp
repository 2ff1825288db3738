// Temporary: replaced by the real line store.
#include "text/line_store.hpp"

namespace talvek {
LineStore::LineStore(platform::Memory&, StateFlags&) {}
LineStore::~LineStore() = default;
}  // namespace talvek

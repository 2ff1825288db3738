#pragma once
// The host's local date and time, as DOS services 2Ah and 2Ch give them.
#include "platform/clock.hpp"

namespace talvek::host {

class LinuxClock final : public platform::Clock {
public:
    platform::DateTime now() override;
};

}  // namespace talvek::host

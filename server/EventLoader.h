#pragma once

#include <optional>
#include <string>

#include "server/EventConfig.h"

namespace server {

// Reads an event file. Every defect is reported as one sentence naming the
// place in the file ("rounds[1].boards[3]: ..."), and nothing is loaded.
class EventLoader {
public:
    // `env_td_password`, when not empty, is the TD password and wins over
    // the file's, so a club can keep the password out of the file it shares.
    static std::optional<EventConfig> load_file(const std::string& path,
                                                const std::string& env_td_password,
                                                std::string* error);
    static std::optional<EventConfig> load_text(const std::string& text,
                                                const std::string& env_td_password,
                                                std::string* error);
};

}  // namespace server

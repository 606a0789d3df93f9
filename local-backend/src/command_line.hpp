/*
 * Settings parsed from the command line; unset options keep the defaults below, and command stays
 * Help unless serve or seed is named.
 */
#pragma once

#include "common/result.hpp"

#include <optional>
#include <string>
#include <vector>

namespace tavrin::backend {

struct CommandLine {
    enum class Command { Serve, Seed, Help } command = Command::Help;
    int port = 54321;
    std::string db = ":memory:";
    std::optional<std::string> seed_file;
    std::optional<int> control_port;
    std::optional<std::string> anon_key;
    std::optional<std::string> jwt_secret;
    bool verbose = false;
};

Result<CommandLine> parse_command_line(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace tavrin::backend

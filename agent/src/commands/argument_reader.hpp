#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "common/result.hpp"

namespace tavrin::commands {

// Takes a command's arguments by key. A refusal is the complete error text the page receives:
// "invalid args `key` for command `name`: " followed by what was wrong.
class ArgumentReader {
  public:
    ArgumentReader(std::string_view command, const nlohmann::json& args);

    Result<std::string> string(std::string_view key) const;
    // An array of integers 0 to 255, or a binary value (the bridge takes a document's bytes so).
    Result<std::vector<std::uint8_t>> bytes(std::string_view key) const;

  private:
    // The member `key`, or the missing-key refusal.
    Result<const nlohmann::json*> member(std::string_view key) const;
    std::string refusal(std::string_view key, std::string_view reason) const;

    std::string_view command_;
    const nlohmann::json& args_;
};

}  // namespace tavrin::commands

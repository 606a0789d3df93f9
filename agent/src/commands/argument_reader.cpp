/*
 * Reads typed arguments of one named command out of its JSON value, and turns every failure into
 * the complete refusal text the page receives. member() finds the key or builds the missing-key
 * refusal. string() and bytes() pass that refusal on unchanged but wrap their own type errors with
 * refusal(). The reader keeps only references to the command name and the arguments, so both must
 * outlive it.
 */
#include "commands/argument_reader.hpp"

#include "json/describe.hpp"
#include "json/read.hpp"

namespace tavrin::commands {

ArgumentReader::ArgumentReader(std::string_view command, const nlohmann::json& args)
    : command_(command), args_(args) {}

std::string ArgumentReader::refusal(std::string_view key, std::string_view reason) const {
    std::string text = "invalid args `";
    text.append(key).append("` for command `").append(command_).append("`: ").append(reason);
    return text;
}

Result<const nlohmann::json*> ArgumentReader::member(std::string_view key) const {
    // Arguments that are not an object have no members, so every key counts as missing.
    if (args_.is_object()) {
        if (auto it = args_.find(key); it != args_.end()) {
            return &*it;
        }
    }
    // Both the key and the command appear twice in the result: a missing "title" for
    // show_notification gives "invalid args `title` for command `show_notification`: command
    // show_notification missing required key title".
    std::string reason = "command ";
    reason.append(command_).append(" missing required key ").append(key);
    return Failure{refusal(key, reason)};
}

Result<std::string> ArgumentReader::string(std::string_view key) const {
    auto value = member(key);
    if (!value) {
        return Failure{value.error()};
    }
    auto text = json::read_string(**value);
    if (!text) {
        return Failure{refusal(key, text.error())};
    }
    return std::move(text).value();
}

Result<std::vector<std::uint8_t>> ArgumentReader::bytes(std::string_view key) const {
    auto value = member(key);
    if (!value) {
        return Failure{value.error()};
    }
    const nlohmann::json& array = **value;
    if (array.is_binary()) {
        // The bridge took the bytes of the message as they came; a JSON text cannot hold one.
        const auto& taken = array.get_binary();
        return std::vector<std::uint8_t>(taken.begin(), taken.end());
    }
    if (!array.is_array()) {
        return Failure{refusal(key, json::invalid_type(array, "a sequence"))};
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(array.size());
    // The first element read_u8 rejects ends the read with that element's error wrapped as a
    // refusal, so no partial byte list ever reaches the command.
    for (const auto& element : array) {
        auto byte = json::read_u8(element);
        if (!byte) {
            return Failure{refusal(key, byte.error())};
        }
        bytes.push_back(*byte);
    }
    return bytes;
}

}  // namespace tavrin::commands

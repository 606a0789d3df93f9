#pragma once

// A reader for compiled resource files (.res): the sequence of resource entries that windres
// writes, and the nested blocks of a version resource.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrin::testing {

// A resource type or name: a number, or text when the script used a name.
struct ResourceId {
    std::optional<std::uint16_t> number;
    std::u16string text;
    bool operator==(const ResourceId&) const = default;
};

struct ResourceEntry {
    ResourceId type;
    ResourceId name;
    std::uint16_t language = 0;
    std::vector<std::uint8_t> data;
};

// All entries after the file's leading empty entry; nullopt when the file is malformed.
std::optional<std::vector<ResourceEntry>> parse_resource_file(
    const std::vector<std::uint8_t>& bytes);

// One block of a version resource: key, value and child blocks.
struct VersionBlock {
    std::u16string key;
    bool is_text = false;
    std::vector<std::uint8_t> value;  // raw bytes; for text, UTF-16 units including any final null
    std::vector<VersionBlock> children;

    std::u16string text() const;  // the text value without its final null
    const VersionBlock* child(const std::u16string& child_key) const;
};

std::optional<VersionBlock> parse_version_block(const std::vector<std::uint8_t>& bytes);

std::uint16_t read_u16(const std::vector<std::uint8_t>& bytes, std::size_t offset);
std::uint32_t read_u32(const std::vector<std::uint8_t>& bytes, std::size_t offset);

}  // namespace tavrin::testing

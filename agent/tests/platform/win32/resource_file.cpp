/*
 * Parses a compiled resource file into a list of entries, and parses the data of a version
 * resource into a tree of keyed blocks. Both parsers walk a byte vector with explicit offsets.
 * They read little-endian numbers through read_u16 and read_u32 and use align4 to pad each
 * position to a 4-byte boundary after any variable-length part. A bad length or offset makes the
 * whole result nullopt rather than a partial one. parse_block calls itself once per child and
 * reports through its out parameter where the next sibling starts.
 */
#include "resource_file.hpp"

namespace tavrin::testing {
namespace {

// Rounds up to the next multiple of 4: 5 becomes 8, 8 stays 8, 0 stays 0.
std::size_t align4(std::size_t offset) {
    return (offset + 3) & ~std::size_t{3};
}

// Reads null-terminated UTF-16LE units and leaves offset just past the terminator. If end comes
// first, it returns what it has with offset at or before end, and it never reads a lone trailing
// byte.
std::u16string read_text(const std::vector<std::uint8_t>& bytes, std::size_t& offset,
                         std::size_t end) {
    std::u16string text;
    while (offset + 2 <= end) {
        const char16_t unit = read_u16(bytes, offset);
        offset += 2;
        if (unit == 0) {
            return text;
        }
        text += unit;
    }
    return text;
}

// An id is either the 0xFFFF marker followed by a 16-bit number, taking exactly 4 bytes (FF FF 10
// 00 gives number 16), or inline null-terminated text. Fewer than 4 bytes left counts as
// malformed, even for short text.
std::optional<ResourceId> read_id(const std::vector<std::uint8_t>& bytes, std::size_t& offset,
                                  std::size_t end) {
    if (offset + 4 > end) {
        return std::nullopt;
    }
    if (read_u16(bytes, offset) == 0xFFFF) {
        ResourceId id{read_u16(bytes, offset + 2), {}};
        offset += 4;
        return id;
    }
    return ResourceId{std::nullopt, read_text(bytes, offset, end)};
}

std::optional<VersionBlock> parse_block(const std::vector<std::uint8_t>& bytes, std::size_t begin,
                                        std::size_t& next) {
    if (begin + 6 > bytes.size()) {
        return std::nullopt;
    }
    // The 6-byte header holds the total length, the value length and a type word in which 1 marks
    // text; length covers key, value and children but not the padding after the block.
    const std::size_t length = read_u16(bytes, begin);
    const std::size_t value_length = read_u16(bytes, begin + 2);
    const std::size_t end = begin + length;
    if (length < 6 || end > bytes.size()) {
        return std::nullopt;
    }
    VersionBlock block;
    block.is_text = read_u16(bytes, begin + 4) == 1;
    std::size_t offset = begin + 6;
    block.key = read_text(bytes, offset, end);
    offset = align4(offset);
    // Text values count UTF-16 units, so a text value_length of 6 means 12 bytes; binary values
    // count bytes.
    const std::size_t value_bytes = block.is_text ? value_length * 2 : value_length;
    if (offset + value_bytes > end) {
        return std::nullopt;
    }
    block.value.assign(bytes.begin() + offset, bytes.begin() + offset + value_bytes);
    offset = align4(offset + value_bytes);
    // Everything left up to end is child blocks; a child that fails or runs past its parent fails
    // the whole tree.
    while (offset < end) {
        std::size_t child_next = 0;
        auto child = parse_block(bytes, offset, child_next);
        if (!child || child_next > end) {
            return std::nullopt;
        }
        block.children.push_back(std::move(*child));
        offset = child_next;
    }
    // The next sibling starts at the first 4-byte boundary at or after this block's end.
    next = align4(end);
    return block;
}

}  // namespace

std::uint16_t read_u16(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    // vector::at throws std::out_of_range rather than reading past the end.
    return static_cast<std::uint16_t>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

std::uint32_t read_u32(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return read_u16(bytes, offset) | static_cast<std::uint32_t>(read_u16(bytes, offset + 2)) << 16;
}

std::optional<std::vector<ResourceEntry>> parse_resource_file(
    const std::vector<std::uint8_t>& bytes) {
    std::vector<ResourceEntry> entries;
    std::size_t offset = 0;
    bool first = true;
    // Each entry is a header (data size, header size, type id, name id, padding, then 16 fixed
    // bytes) followed by data_size bytes of data; the next entry starts 4-byte aligned after the
    // data.
    while (offset < bytes.size()) {
        if (offset + 8 > bytes.size()) {
            return std::nullopt;
        }
        const std::size_t data_size = read_u32(bytes, offset);
        const std::size_t header_size = read_u32(bytes, offset + 4);
        const std::size_t header_end = offset + header_size;
        if (header_size < 8 || header_end + data_size > bytes.size()) {
            return std::nullopt;
        }
        std::size_t field = offset + 8;
        auto type = read_id(bytes, field, header_end);
        auto name = read_id(bytes, field, header_end);
        field = align4(field);
        if (!type || !name || field + 16 > header_end) {
            return std::nullopt;
        }
        // The language word sits 6 bytes into the 16 fixed bytes.
        ResourceEntry entry{std::move(*type), std::move(*name), read_u16(bytes, field + 6), {}};
        entry.data.assign(bytes.begin() + header_end, bytes.begin() + header_end + data_size);
        // The first entry is checked like any other but is left out of the result.
        if (!first) {
            entries.push_back(std::move(entry));
        }
        first = false;
        offset = align4(header_end + data_size);
    }
    return entries;
}

std::optional<VersionBlock> parse_version_block(const std::vector<std::uint8_t>& bytes) {
    std::size_t next = 0;
    return parse_block(bytes, 0, next);
}

// Pairs the bytes little-endian, ignores an odd last byte and strips every trailing null unit, not
// only one.
std::u16string VersionBlock::text() const {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
        units += static_cast<char16_t>(value[i] | value[i + 1] << 8);
    }
    while (!units.empty() && units.back() == u'\0') {
        units.pop_back();
    }
    return units;
}

// Returns the first child with that key, or nullptr; the pointer is valid only while children is
// unchanged.
const VersionBlock* VersionBlock::child(const std::u16string& child_key) const {
    for (const auto& c : children) {
        if (c.key == child_key) {
            return &c;
        }
    }
    return nullptr;
}

}  // namespace tavrin::testing

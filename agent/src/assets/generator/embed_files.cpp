// Build tool: writes a C++ source that embeds files, either brotli-compressed as a page asset
// table or as they are.
//
//   tavrin-embed-files --out FILE --function QUALIFIED_NAME --include HEADER
//                      [--raw] [--hash-of FILE] KEY=PATH...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <brotli/encode.h>
#include <openssl/evp.h>

#include "assets/asset_table.hpp"
#include "assets/brotli_header.hpp"
#include "common/concat.hpp"

namespace {

constexpr int brotli_quality = 11;
constexpr int brotli_window_bits = 22;

struct Options {
    std::string out;
    std::string function;
    std::string include;
    bool raw = false;
    std::string hash_of;
    std::map<std::string, std::string> files;  // key -> path, sorted by key
};

[[noreturn]] void die(const std::string& message) {
    std::cerr << "tavrin-embed-files: " << message << '\n';
    std::exit(1);
}

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        die("cannot read " + path);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                die("missing value after " + arg);
            }
            return argv[++i];
        };
        if (arg == "--out") {
            options.out = value();
        } else if (arg == "--function") {
            options.function = value();
        } else if (arg == "--include") {
            options.include = value();
        } else if (arg == "--raw") {
            options.raw = true;
        } else if (arg == "--hash-of") {
            options.hash_of = value();
        } else if (const auto eq = arg.find('='); eq != std::string::npos && eq > 0) {
            if (!options.files.emplace(arg.substr(0, eq), arg.substr(eq + 1)).second) {
                die("duplicate key " + arg.substr(0, eq));
            }
        } else {
            die("unexpected argument " + arg);
        }
    }
    if (options.out.empty() || options.function.empty() || options.include.empty()) {
        die("--out, --function and --include are required");
    }
    return options;
}

std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& input, const std::string& key) {
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(input.size()) + 16);
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(brotli_quality, brotli_window_bits, BROTLI_MODE_GENERIC,
                               input.size(), input.data(), &size, out.data())) {
        die("brotli failed on " + key);
    }
    out.resize(size);
    // The served form is one stream with a 22-bit window holding one final meta-block.
    const auto header = tavrin::assets::read_brotli_header(out);
    if (!header || header->window_bits != brotli_window_bits || !header->first_is_last ||
        header->first_length != input.size()) {
        die("unexpected brotli stream layout for " + key);
    }
    const auto decoded = tavrin::assets::brotli_decode(out, input.size());
    if (!decoded || *decoded != input) {
        die("brotli round trip failed for " + key);
    }
    return out;
}

std::string base64(const unsigned char* data, std::size_t size) {
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string script_hash(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    const auto bytes = read_file(path);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr)) {
        die("sha256 failed");
    }
    return "'sha256-" + base64(digest, length) + "'";
}

std::string cpp_string(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

void write_bytes(std::ostream& out, const std::string& name,
                 const std::vector<std::uint8_t>& data) {
    out << "alignas(8) const std::uint8_t " << name << "[] = {";
    for (std::size_t i = 0; i < data.size(); ++i) {
        out << (i % 24 == 0 ? "\n    " : "") << static_cast<unsigned>(data[i]) << ',';
    }
    if (data.empty()) {
        out << "0";
    }
    out << "\n};\n";
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    std::ostringstream out;
    out << "// Generated at build time by tavrin-embed-files. Do not edit.\n"
        << "#include <cstdint>\n#include <span>\n#include \"" << options.include << "\"\n\n"
        << "namespace {\n";
    std::vector<std::string> rows;
    std::size_t index = 0;
    for (const auto& [key, path] : options.files) {
        const auto bytes = read_file(path);
        const std::string name = "file_" + std::to_string(index++);
        if (options.raw) {
            write_bytes(out, name, bytes);
            rows.push_back(tavrin::concat(
                {"{", cpp_string(key), ", {", name, ", ", std::to_string(bytes.size()), "}}"}));
        } else {
            const auto compressed = compress(bytes, key);
            write_bytes(out, name, compressed);
            rows.push_back(tavrin::concat({"{", cpp_string(key), ", {", name, ", sizeof ", name,
                                           "}, ", std::to_string(bytes.size()), "}"}));
        }
    }
    const std::string type =
        options.raw ? "tavrin::assets::RawResource" : "tavrin::assets::EmbeddedAsset";
    out << "const " << type << " entries[] = {\n";
    for (const auto& row : rows) {
        out << "    " << row << ",\n";
    }
    out << "};\n}  // namespace\n\n";
    if (options.raw) {
        out << "std::span<const tavrin::assets::RawResource> " << options.function
            << "() { return entries; }\n";
    } else {
        out << "tavrin::assets::AssetTable " << options.function << "() {\n"
            << "    return tavrin::assets::AssetTable(entries, "
            << cpp_string(script_hash(options.hash_of)) << ");\n}\n";
    }

    // Rewrite only on change, so an unchanged page does not rebuild the program.
    const std::string text = out.str();
    {
        std::ifstream existing(options.out, std::ios::binary);
        const std::string old{std::istreambuf_iterator<char>(existing),
                              std::istreambuf_iterator<char>()};
        if (old == text) {
            return 0;
        }
    }
    std::ofstream file(options.out, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file) {
        die("cannot write " + options.out);
    }
    return 0;
}

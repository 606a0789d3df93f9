/*
 * Turns the process arguments, without the program name, into a CommandLine by checking the
 * command word first and then flag/value pairs. Problems come back as a failed Result with a
 * message, and kUsage holds the help text.
 */
#include "command_line.hpp"

#include <charconv>

namespace tavrin::backend {

const char* const kUsage =
    "usage:\n"
    "  local-backend serve [--port N] [--db FILE] [--seed FILE.json] [--control-port N]\n"
    "                      [--anon-key KEY] [--jwt-secret SECRET] [--verbose]\n"
    "  local-backend seed FILE.json [--db FILE]\n"
    "\n"
    "Listens on 127.0.0.1 only. --port 0 and --control-port 0 pick free ports.\n"
    "The key and the secret may also come from TAVRIN_BACKEND_ANON_KEY and\n"
    "TAVRIN_BACKEND_JWT_SECRET (preferred for the secret: the command line is visible to\n"
    "other users).\n";

namespace {

// The whole text must be a decimal number from 0 to 65535; "80a", "-1" and "70000" are refused.
std::optional<int> parse_port(const std::string& text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

Result<CommandLine> parse_command_line(const std::vector<std::string>& args) {
    CommandLine cl;
    // No arguments or a help word leaves command as Help with every default.
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        return cl;
    }
    std::size_t i = 1;
    if (args[0] == "serve") {
        cl.command = CommandLine::Command::Serve;
    } else if (args[0] == "seed") {
        cl.command = CommandLine::Command::Seed;
        // seed takes its file as the first positional argument, so "seed --db x" is refused rather
        // than reading "--db" as the file.
        if (args.size() < 2 || args[1].rfind("--", 0) == 0) {
            return fail("seed needs a FILE.json");
        }
        cl.seed_file = args[1];
        i = 2;
    } else {
        return fail("unknown command \"" + args[0] + "\"");
    }
    for (; i < args.size(); ++i) {
        const std::string& flag = args[i];
        if (flag == "--verbose") {
            cl.verbose = true;
            continue;
        }
        // Every flag but --verbose consumes the next argument as its value, even one that starts
        // with "--".
        if (i + 1 >= args.size()) {
            return fail(flag + " needs a value");
        }
        const std::string& value = args[++i];
        // Serve-only flags given to seed fall through to "unknown option", while --db works for
        // both; a repeated flag keeps its last value.
        const bool serving = cl.command == CommandLine::Command::Serve;
        if (flag == "--db") {
            cl.db = value;
        } else if (flag == "--port" && serving) {
            auto port = parse_port(value);
            if (!port) {
                return fail("bad --port " + value);
            }
            cl.port = *port;
        } else if (flag == "--control-port" && serving) {
            auto port = parse_port(value);
            if (!port) {
                return fail("bad --control-port " + value);
            }
            cl.control_port = *port;
        } else if (flag == "--seed" && serving) {
            cl.seed_file = value;
        } else if (flag == "--anon-key" && serving) {
            cl.anon_key = value;
        } else if (flag == "--jwt-secret" && serving) {
            cl.jwt_secret = value;
        } else {
            return fail("unknown option " + flag);
        }
    }
    return cl;
}

}  // namespace tavrin::backend

// A document from the bridge's message text to the saved bytes, through the real commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_fakes.hpp"
#include "common/concat.hpp"
#include "shell/command_router.hpp"
#include "support/idle_stand_ins.hpp"

namespace tavrin::commands::testing {
namespace {

using nlohmann::json;
using tavrin::testing::NoOpener;
using tavrin::testing::NoWindowInfo;

// Wires a real CommandRouter and ShellCommands to the fixture's command handler, so a message text
// travels the whole path from parsing to the fake document store.
struct BridgeToCommands {
    CommandFixture commands;
    NoWindowInfo window_info;
    NoOpener opener;
    shell::PermissionGrant grant = shell::page_grant();
    shell::ShellCommands shell{shell::AppInfo{"Tavrin Agent", "1", "id"}, grant, opener};
    shell::CommandRouter router{grant, shell, *commands.handler};

    std::string send(const std::string& args) {
        // Splices args as raw JSON text into the message, so malformed byte arrays reach the
        // router's parser exactly as written.
        const std::string message = R"({"cmd":"save_and_open_document","args":)" + args + "}";
        return router.handle_message(message, {"main", true, commands.window, window_info});
    }

    // The envelope the handler's answer for the same arguments, already parsed, gets.
    std::string expected(const std::string& args) {
        // Calls the handler directly with already-parsed arguments. The result is wrapped as "ok"
        // followed by "value" or "error", in that key order through ordered_json, so that the
        // texts of the two routes can be compared exactly.
        const auto answer = commands.invoke("save_and_open_document", json::parse(args));
        nlohmann::ordered_json reply;
        reply["ok"] = answer->ok();
        if (answer->ok()) {
            reply["value"] = answer->value();
        } else {
            reply["error"] = answer->error();
        }
        return reply.dump();
    }
};

// Every argument shape, valid or refused, must give the same reply text and the same written files
// through the router as by direct invocation.
TEST(BridgeDocuments, EveryShapeOfBytesIsAnsweredAsTheCommandAnswersItsParsedArguments) {
    for (const char* args : {
             R"({"filename":"a.pdf","bytes":[37,80,68,70,0,255]})",
             R"({"filename":"empty.txt","bytes":[]})",
             R"({"filename":"a.pdf","bytes":[1,256]})",
             R"({"filename":"a.pdf","bytes":[1,-1]})",
             R"({"filename":"a.pdf","bytes":[1,2.5]})",
             R"({"filename":"a.pdf","bytes":[1,"2"]})",
             R"({"filename":"a.pdf","bytes":[[1]]})",
             R"({"filename":"a.pdf","bytes":"JVBERg=="})",
             R"({"filename":"a.pdf","bytes":null})",
             R"({"filename":"a.pdf"})",
             R"({"bytes":[1,2,3]})",
             R"({"filename":7,"bytes":[1,2,3]})",
             R"({"filename":"..","bytes":[1]})",
         }) {
        // Two fresh fixtures per shape, so the writes of one route never mix with those of the
        // other.
        BridgeToCommands through_text;
        BridgeToCommands direct;
        EXPECT_EQ(through_text.send(args), direct.expected(args)) << args;
        EXPECT_EQ(through_text.commands.documents->written, direct.commands.documents->written)
            << args;
    }
}

TEST(BridgeDocuments, ALargeDocumentIsSavedByteForByte) {
    BridgeToCommands bridge;
    // 3 << 20 is 3,145,728 bytes.
    std::vector<std::uint8_t> document(3 << 20);
    std::string bytes_text;
    for (std::size_t i = 0; i < document.size(); ++i) {
        // The pattern is i*131 + i/251 cut to a byte; e.g. i = 2 gives 262, stored as 6. A leading
        // comma is written only for i > 0.
        document[i] = static_cast<std::uint8_t>(i * 131 + i / 251);
        bytes_text.append(i ? "," : "").append(std::to_string(document[i]));
    }
    const auto reply =
        bridge.send(concat({R"({"filename":"big.pdf","bytes":[)", bytes_text, "]}"}));
    // The fake downloads candidate "/home/u/Downloads" exists, so the file lands there under its
    // own name and the reply names that path.
    EXPECT_EQ(reply, R"({"ok":true,"value":"/home/u/Downloads/big.pdf"})");
    EXPECT_EQ(bridge.commands.documents->written.at("/home/u/Downloads/big.pdf"), document);
}

}  // namespace
}  // namespace tavrin::commands::testing

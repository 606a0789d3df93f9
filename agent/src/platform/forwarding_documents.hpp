#pragma once

#include <memory>
#include <utility>

#include "platform/documents.hpp"

namespace tavrin::platform {

// Hands every operation to another document system (the OS's by default): a base for one that
// changes an operation or two, such as tests and benchmarks that keep the real disk but record
// or skip opening.
class ForwardingDocuments : public DocumentSystem {
  public:
    explicit ForwardingDocuments(std::unique_ptr<DocumentSystem> inner = make_document_system())
        : inner_(std::move(inner)) {}

    std::optional<std::filesystem::path> downloads_candidate() override {
        return inner_->downloads_candidate();
    }
    std::filesystem::path temporary_directory() override { return inner_->temporary_directory(); }
    std::size_t max_file_name_bytes() override { return inner_->max_file_name_bytes(); }
    bool drops_trailing_dots_and_blanks() override {
        return inner_->drops_trailing_dots_and_blanks();
    }
    bool entry_exists(const std::filesystem::path& path) override {
        return inner_->entry_exists(path);
    }
    Result<void> write_document(const std::filesystem::path& path,
                                std::span<const std::uint8_t> bytes) override {
        return inner_->write_document(path, bytes);
    }
    void open_with_default_application(const std::filesystem::path& path) override {
        inner_->open_with_default_application(path);
    }

  private:
    std::unique_ptr<DocumentSystem> inner_;
};

}  // namespace tavrin::platform

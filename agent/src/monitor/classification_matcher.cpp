#include "monitor/classification_matcher.hpp"

#include "monitor/lowercase.hpp"

namespace tavrin::monitor {

ClassificationMatcher::ClassificationMatcher(
    const std::vector<AppClassificationRow>& classifications)
    : classifications_(classifications) {
    lowered_names_.reserve(classifications.size());
    for (const auto& classification : classifications) {
        lowered_names_.push_back(to_lower(classification.process_name));
    }
}

const AppClassificationRow* ClassificationMatcher::match(
    std::string_view process_name, const std::vector<std::string>& titles) const {
    if (classifications_.empty()) {
        return nullptr;
    }
    const std::string lowered_key = to_lower(process_name);
    std::vector<std::string> lowered_titles;
    lowered_titles.reserve(titles.size());
    for (const auto& title : titles) {
        lowered_titles.push_back(to_lower(title));
    }
    for (std::size_t i = 0; i < classifications_.size(); ++i) {
        const std::string& needle = lowered_names_[i];
        if (lowered_key.find(needle) != std::string::npos) {
            return &classifications_[i];
        }
        for (const auto& title : lowered_titles) {
            if (title.find(needle) != std::string::npos) {
                return &classifications_[i];
            }
        }
    }
    return nullptr;
}

}  // namespace tavrin::monitor

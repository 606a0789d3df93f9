#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "monitor/classification.hpp"

namespace tavrin::monitor {

// Finds an application's classification: the first in list order whose lower-cased name is
// contained in the lower-cased process name or, failing that, in one of its lower-cased
// titles. An empty name is contained in everything.
class ClassificationMatcher {
  public:
    explicit ClassificationMatcher(const std::vector<AppClassificationRow>& classifications);

    // nullptr when no classification matches.
    const AppClassificationRow* match(std::string_view process_name,
                                      const std::vector<std::string>& titles) const;

  private:
    const std::vector<AppClassificationRow>& classifications_;
    std::vector<std::string> lowered_names_;
};

}  // namespace tavrin::monitor

/*
 * Decides which addresses the view may load: the page origin itself, or a "blob:" address whose
 * inner address lies on it.
 */
#include "shell/navigation_policy.hpp"

#include "assets/resolve_asset.hpp"

namespace tavrin::shell {

// The origin must end where the prefix ends, so a longer host that merely starts with it is
// refused.
bool is_on_page_origin(std::string_view url) {
    if (!url.starts_with(assets::page_origin)) {
        return false;
    }
    const auto rest = url.substr(assets::page_origin.size());
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

bool navigation_allowed(std::string_view url) {
    constexpr std::string_view blob = "blob:";
    if (url.starts_with(blob)) {
        url.remove_prefix(blob.size());
    }
    return is_on_page_origin(url);
}

}  // namespace tavrin::shell

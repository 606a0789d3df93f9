#pragma once

#include <optional>
#include <string>

namespace tavrin::monitor {

// The origin of `url`: its scheme, host and port, the scheme's default port filled in and the
// letters lower-cased, so that two spellings of one origin compare equal; nullopt for a URL that
// does not parse.
std::optional<std::string> url_origin(const std::string& url);

}  // namespace tavrin::monitor

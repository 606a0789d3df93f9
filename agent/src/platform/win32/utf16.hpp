#pragma once

#include <string>
#include <string_view>

namespace tavrin::platform::win32 {

// UTF-16 text from the system as UTF-8. Window titles and paths may hold unpaired surrogates;
// each one becomes U+FFFD instead of failing the whole conversion.
std::string utf16_to_utf8_lossy(std::wstring_view text);

// Whether the UTF-16 text pairs every surrogate, i.e. is valid Unicode.
bool is_valid_utf16(std::wstring_view text);

}  // namespace tavrin::platform::win32

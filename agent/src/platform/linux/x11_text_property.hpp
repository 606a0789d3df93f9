#pragma once

#include <string>
#include <string_view>

namespace tavrin::platform {

// The encodings a window's legacy name (WM_NAME) comes in.
enum class TextEncoding { Utf8String, String, CompoundText, Other };

// A text property's bytes as UTF-8: UTF8_STRING as UTF-8, STRING as Latin-1, COMPOUND_TEXT
// through libX11's converters (which need the X server of $DISPLAY, reached on a connection of
// their own for the call). Whatever cannot be decoded becomes U+FFFD, never raw escape bytes.
std::string decode_text_property(TextEncoding encoding, std::string_view bytes);

// Latin-1 (ISO 8859-1) to UTF-8.
std::string latin1_to_utf8(std::string_view bytes);

// Decoded compound text with what the converter could not place: each ESC and C1 control it let
// through becomes U+FFFD, and U+FFFD ends the text when `unconverted` characters were left out.
std::string scrub_decoded_compound_text(std::string_view utf8, int unconverted);

}  // namespace tavrin::platform

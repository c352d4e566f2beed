// UTF-8 text: whether bytes are UTF-8, where a text can be cut without
// splitting a character, and text of older 8-bit files made UTF-8. Every
// file the program writes is UTF-8, so text taken from a file is checked
// or converted when it is read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// True when the bytes are UTF-8: shortest forms only, no surrogates, no
// code points beyond U+10FFFF.
bool IsUtf8(std::string_view text);
// The length of the longest prefix of at most maxBytes bytes that ends
// between two characters of the (UTF-8) text.
std::size_t Utf8CutLength(std::string_view text, std::size_t maxBytes);
// That prefix: the text cut to at most maxBytes bytes between two
// characters, as fixed fields and lines of limited length take it.
std::string Utf8Prefix(std::string_view text, std::size_t maxBytes);
// The text with each byte that is not part of a UTF-8 character read as
// Windows-1252 (a superset of Latin-1, the usual encoding of older files:
// its dashes and quotes), and written as UTF-8. UTF-8 text is returned as
// it is.
std::string Utf8FromLegacyText(std::string_view text);

// Base64 (RFC 4648 alphabet, "=" padding) as the news server's replies use it: a strict
// decoder whose every malformed input is an error, and the encoder of the same form (lines of
// 76 characters) for the server side and the test vectors. Stateless; any thread, no lock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Decodes the zero-terminated `text` into `out` (room for `capacity` bytes). White space
// (space, tab, LF, VT, FF, CR) is skipped anywhere before the padding and after it. Returns
// the number of bytes written, or -1 on any error: a character outside the alphabet, an
// incomplete last group without padding, padding after fewer than two characters of a group,
// a lone "=" after two characters, anything but white space after the padding, non-zero
// leftover bits in the last character, or output that would reach past `capacity`.
int Base64Decode(const char* text, uint8_t* out, size_t capacity);

// Encodes `length` bytes; the text is broken into lines of `line_length` characters (0: one
// line) joined by `line_end`, with no line end after the last line.
std::string Base64Encode(const void* bytes, size_t length, size_t line_length = 76,
                         const char* line_end = "\n");

// Turning UTF-8 texts from feeds and from the configuration into the Windows-1257 texts of the
// headline document, and feed links into links the ticker can open safely. Stateless after
// the one-time table set-up (thread-safe static); any thread, no lock.
#pragma once
#include <cstdint>
#include <string>

// Windows-1257 text for an element whose content the ticker decodes (headline runs, titles of
// suggested channels): characters the code page lacks become "&#N;", and '&', '<', '>' become
// references, so that no feed text can open or close an element of the document. White space
// runs (line breaks, tabs) become one blank; leading and trailing blanks are dropped. Invalid
// UTF-8 bytes become '?'. The result is cut at `max_chars` characters (0: no cut).
std::string MarkupText(const std::string& utf8, size_t max_chars = 0);

// Windows-1257 text for an element the ticker reads raw (menu, source and group titles, notice
// texts): characters the code page lacks become '?'. Returns false (and leaves *out empty) when
// the text holds '<' or '>', which would end the element early.
bool RawText(const std::string& utf8, std::string* out);

// A feed link as the ticker may open it: only "http://" and "https://" addresses (any letter
// case) are kept, everything else becomes empty. Bytes the document or a browser could
// misread ('<', '>', '"', blanks, control and non-ASCII bytes) are percent-encoded; '&' stays.
std::string SafeLink(const std::string& link);

// Windows-1257 byte of a Unicode code point, or -1 when the code page has none.
int Cp1257Byte(uint32_t code_point);
// Windows-1257 bytes to UTF-8 (for printing stored texts).
std::string Cp1257ToUtf8(const std::string& bytes);

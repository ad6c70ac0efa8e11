// Readers of one field of a list member (an item, a run, a menu, an option): the content of the
// first element of a name inside the member's text, as a view into that text. They give what
// GetElementAt(text, name, 0) gives without copying the text into a new string first. Stateless;
// the caller holds whatever lock guards the text and keeps the text alive while it uses a view.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Content of element `name` number 0 in `text`; false (and an empty view) when the reader would
// report it missing: no opening tag, no '>' after it or no closing tag.
bool FirstElement(std::string_view text, const char* name, std::string_view* content);
// The same content as a new string; empty when missing.
std::string FirstElementText(std::string_view text, const char* name);
// The content read with atoi rules; 0 when missing.
int32_t FirstElementInt(std::string_view text, const char* name);
// The document's flags: true only for the exact lower-case text "yes".
bool FirstElementIsYes(std::string_view text, const char* name);

// atoi rules (leading white space, optional sign, decimal digits, no digits is 0); a number
// beyond the int32 range reads as the nearest end of the range instead of wrapping.
int32_t ReadInt(std::string_view text);

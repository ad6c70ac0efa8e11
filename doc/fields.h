// Readers of one field of a list member (an item, a run, a menu, an option): the content of the
// first element of a name inside the member's text, as a view into that text. They give what
// GetElementAt(text, name, 0) gives without copying the text into a new string first. Stateless;
// the caller holds whatever lock guards the text and keeps the text alive while it uses a view.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Walks the elements of one name in order, exactly as ElementList (doc/markup.h) does and so
// with exactly the results of the ordinal look-ups, in time linear in the text. It is built for
// the parser's many short look-ups: no allocation for usual names and a memchr-driven search
// instead of a byte-at-a-time automaton, which made up most of a parse's cost.
class FieldList {
   public:
    FieldList(std::string_view text, const char* name);
    bool Next(std::string_view* content);

   private:
    size_t FindOpening(size_t from) const;

    std::string_view text_;
    std::string open_;   // "<name"
    std::string close_;  // "</name>"
    size_t open_at_ = std::string_view::npos;
    size_t gt_at_ = std::string_view::npos;     // first '>' at or after the last opening
    size_t close_at_ = std::string_view::npos;  // first closing tag after that '>'
    bool gt_known_ = false, close_known_ = false;
    bool started_ = false;
    bool done_ = false;
};

// Content of element `name` number 0 in `text`; false (and an empty view) when the reader would
// report it missing: no opening tag, no '>' after it or no closing tag.
bool FirstElement(std::string_view text, const char* name, std::string_view* content);
// The first elements of several names in one pass over the text: contents[i] and present[i]
// as FirstElement gives them for names[i]. Names must not contain '<', '>' or a blank.
void FirstElements(std::string_view text, const char* const* names, size_t count,
                   std::string_view* contents, bool* present);
// The same content as a new string; empty when missing.
std::string FirstElementText(std::string_view text, const char* name);
// The content read with atoi rules; 0 when missing.
int32_t FirstElementInt(std::string_view text, const char* name);
// The document's flags: true only for the exact lower-case text "yes".
bool FirstElementIsYes(std::string_view text, const char* name);

// atoi rules (leading white space, optional sign, decimal digits, no digits is 0); a number
// beyond the int32 range reads as the nearest end of the range instead of wrapping.
int32_t ReadInt(std::string_view text);

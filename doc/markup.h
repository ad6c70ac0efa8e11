// The markup reader: finds the n-th element of a name by plain substring search and returns
// the raw text between its opening and closing tag. Not an XML parser: attributes are skipped
// unread, an element cannot contain another of its own name, "<name/>" is not recognised.
// Stateless and reentrant; results are new strings owned by the caller.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Content of opening tag number *index (counted from 0 over all openings of `name` in `text`,
// at any depth). *index afterwards: unchanged when found; count-1 (or -1) when there are fewer
// openings; -1 for a null text; k-1 when opening k has no '>' or no closing tag follows.
std::string GetElement(const char* text, const char* name, int32_t* index);
int32_t GetElementInt(const char* text, const char* name, int32_t* index);
std::string GetElementAt(const char* text, const char* name, int32_t index);
int32_t GetElementIntAt(const char* text, const char* name, int32_t index);

// Walks the elements of one name in order in time linear in the text. Next() yields exactly
// what GetElement gives for k = 0, 1, 2, ... and stops (returns false) at the first k after
// which GetElement would leave the index different from k. The text must outlive the list.
class ElementList {
public:
    ElementList(std::string_view text, const char* name);
    bool Next(std::string_view* content);
    int32_t ordinal() const { return ordinal_; }  // of the element Next returned last

private:
    std::string_view text_;
    std::string open_;
    std::string close_;
    size_t open_at_ = std::string_view::npos;  // start of the current opening tag
    size_t gt_at_ = 0;                         // cached first '>' at or after a position
    size_t close_at_ = 0;                      // cached first closing tag after a position
    bool gt_known_ = false, close_known_ = false;
    bool done_ = false;
    int32_t ordinal_ = -1;
};

// Number of elements ElementList would yield.
int32_t CountElements(std::string_view text, const char* name);

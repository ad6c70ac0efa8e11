// The markup reader: finds the n-th element of a name by plain substring search and returns
// the raw text between its opening and closing tag. Not an XML parser: attributes are skipped
// unread, an element cannot contain another of its own name, "<name/>" is not recognised.
// Stateless and reentrant (an ElementList belongs to the thread that made it); any thread may
// call these on text it holds under whatever lock guards that text. Results are new strings
// owned by the caller; ElementList hands out views into the caller's text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Content of opening tag number *index (counted from 0 over all openings of `name` in `text`,
// at any depth). *index afterwards: unchanged when found; count-1 (or -1) when there are fewer
// openings; -1 for a null text; k-1 when opening k has no '>' or no closing tag follows.
// A negative index selects opening 0. `index` may be null (reads as 0, nothing written back).
std::string GetElement(const char* text, const char* name, int32_t* index);
int32_t GetElementInt(const char* text, const char* name, int32_t* index);
std::string GetElementAt(const char* text, const char* name, int32_t index);
int32_t GetElementIntAt(const char* text, const char* name, int32_t index);

// Reads a decimal integer as atoi does (leading white space, optional sign, digits; no digits
// gives 0), but saturates at the 32-bit limits so that every platform gives the same number.
int32_t TextToInt(const char* text);

// Walks the elements of one name in order in time linear in the text. Next() yields exactly
// what GetElement gives for k = 0, 1, 2, ... and stops (returns false) at the first k after
// which GetElement would leave the index different from k. The text must outlive the list.
// The equivalence holds for texts without zero bytes (GetElement stops at the first one).
class ElementList {
   public:
    ElementList(std::string_view text, const char* name);
    bool Next(std::string_view* content);
    int32_t ordinal() const { return ordinal_; }  // of the element Next returned last

   private:
    // Occurrences of one fixed pattern, found with a Knuth-Morris-Pratt automaton that keeps
    // its place: queries at non-decreasing positions read each byte of the text once.
    class Finder {
       public:
        Finder(std::string_view text, std::string pattern);
        // Start of the first occurrence that begins at or after `from`, or npos.
        size_t FirstAtOrAfter(size_t from);
        size_t size() const { return pattern_.size(); }

       private:
        std::string_view text_;
        std::string pattern_;
        std::vector<size_t> border_;             // longest proper border of each pattern prefix
        size_t scanned_ = 0;                     // next text byte to feed the automaton
        size_t matched_ = 0;                     // pattern bytes matched so far, ending at scanned_
        size_t found_ = std::string_view::npos;  // last occurrence found
        size_t last_from_ = 0;
    };

    std::string_view text_;
    Finder open_;
    Finder close_;
    bool valid_name_;
    size_t open_at_ = std::string_view::npos;  // start of the current opening tag
    size_t gt_at_ = std::string_view::npos;    // first '>' at or after the last opening
    bool gt_known_ = false;
    bool done_ = false;
    int32_t ordinal_ = -1;
};

// Number of elements ElementList would yield.
int32_t CountElements(std::string_view text, const char* name);

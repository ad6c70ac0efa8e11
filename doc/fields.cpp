// Field readers over views of a document (see doc/fields.h). Any thread; no shared state.
#include "doc/fields.h"

#include <cstdint>
#include <cstring>

#include "doc/markup.h"

namespace {
constexpr size_t kNone = std::string_view::npos;

// First occurrence of a pattern that starts with '<', at or after `from`. Tags are short and
// '<' is frequent in documents, so the rest of the pattern is compared in place rather than
// through a call per candidate.
size_t FindTag(std::string_view text, std::string_view pattern, size_t from) {
    const size_t n = pattern.size();
    if (n == 0 || from > text.size() || text.size() - from < n) return kNone;
    const char* const begin = text.data();
    const char* const last = begin + (text.size() - n);  // last place a match can start
    const char* p = begin + from;
    const char first = pattern[0];
    for (; p <= last; ++p) {
        // Tags lie a few bytes apart, so a plain loop beats a library call per candidate.
        while (p <= last && *p != first) ++p;
        if (p > last) return kNone;
        size_t i = 1;
        while (i < n && p[i] == pattern[i]) ++i;
        if (i == n) return static_cast<size_t>(p - begin);
    }
    return kNone;
}

// Content of the element whose qualifying opening starts at `at`: the text between the first
// '>' from there and the first closing tag after it.
bool ContentAt(std::string_view text, size_t at, const char* name, std::string_view* content) {
    const size_t gt = text.find('>', at);
    if (gt == kNone) return false;
    char close[64];
    const size_t length = std::strlen(name);
    size_t end;
    if (length + 4 <= sizeof close) {
        close[0] = '<';
        close[1] = '/';
        std::memcpy(close + 2, name, length);
        close[length + 2] = '>';
        end = FindTag(text, std::string_view(close, length + 3), gt + 1);
    } else {
        end = FindTag(text, std::string("</") + name + ">", gt + 1);
    }
    if (end == kNone) return false;
    *content = text.substr(gt + 1, end - gt - 1);
    return true;
}
}  // namespace

FieldList::FieldList(std::string_view text, const char* name) : text_(text) {
    if (!name) {
        done_ = true;
        return;
    }
    open_ = std::string("<") + name;
    close_ = std::string("</") + name + ">";
}

// An opening is "<name" followed by '>' or a blank; anything else is another element.
size_t FieldList::FindOpening(size_t from) const {
    for (size_t at = FindTag(text_, open_, from); at != kNone; at = FindTag(text_, open_, at + 1)) {
        const size_t after = at + open_.size();
        if (after < text_.size() && (text_[after] == '>' || text_[after] == ' ')) return at;
    }
    return kNone;
}

bool FieldList::Next(std::string_view* content) {
    if (done_) return false;
    done_ = true;  // until an element is found
    // The reader counts openings one byte after the previous one, so nested openings count.
    const size_t at = FindOpening(started_ ? open_at_ + 1 : 0);
    if (at == kNone) return false;
    // Both searches below only ever move forward, which keeps the walk linear: a cached
    // result found from an earlier position is still the first one when it lies at or after
    // the new position.
    if (!gt_known_ || (gt_at_ != kNone && gt_at_ < at)) {
        gt_at_ = text_.find('>', at);
        gt_known_ = true;
    }
    started_ = true;
    open_at_ = at;
    if (gt_at_ == kNone) return false;
    const size_t body = gt_at_ + 1;
    if (!close_known_ || (close_at_ != kNone && close_at_ < body)) {
        close_at_ = FindTag(text_, close_, body);
        close_known_ = true;
    }
    if (close_at_ == kNone) return false;
    if (content) *content = text_.substr(body, close_at_ - body);
    done_ = false;
    return true;
}

bool FirstElement(std::string_view text, const char* name, std::string_view* content) {
    bool present = false;
    FirstElements(text, &name, 1, content, &present);
    return present;
}

void FirstElements(std::string_view text, const char* const* names, size_t count,
                   std::string_view* contents, bool* present) {
    constexpr size_t kMaxNames = 16;
    size_t openings[kMaxNames];
    size_t lengths[kMaxNames];
    size_t longest = 0, missing = 0;
    for (size_t i = 0; i < count; ++i) {
        contents[i] = std::string_view();
        present[i] = false;
        if (i >= kMaxNames || !names[i]) continue;
        openings[i] = kNone;
        lengths[i] = std::strlen(names[i]);
        if (lengths[i] > longest) longest = lengths[i];
        ++missing;
    }
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* p = begin; missing > 0 && p < end; ++p) {
        while (p < end && *p != '<') ++p;
        if (p == end) break;
        // The name runs to the first '>' or blank; a longer run names none of ours.
        const char* q = p + 1;
        while (q < end && *q != '>' && *q != ' ' && static_cast<size_t>(q - p - 1) <= longest) ++q;
        if (q >= end || (*q != '>' && *q != ' ')) continue;
        const std::string_view token(p + 1, static_cast<size_t>(q - p - 1));
        for (size_t i = 0; i < count && i < kMaxNames; ++i) {
            if (!names[i] || openings[i] != kNone || token.size() != lengths[i]) continue;
            if (token != names[i]) continue;
            openings[i] = static_cast<size_t>(p - begin);
            --missing;
        }
    }
    for (size_t i = 0; i < count && i < kMaxNames; ++i) {
        if (!names[i] || openings[i] == kNone) continue;
        present[i] = ContentAt(text, openings[i], names[i], &contents[i]);
    }
}

std::string FirstElementText(std::string_view text, const char* name) {
    std::string_view content;
    FirstElement(text, name, &content);
    return std::string(content);
}

int32_t FirstElementInt(std::string_view text, const char* name) {
    std::string_view content;
    FirstElement(text, name, &content);
    return ReadInt(content);
}

bool FirstElementIsYes(std::string_view text, const char* name) {
    std::string_view content;
    return FirstElement(text, name, &content) && content == "yes";
}

int32_t ReadInt(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > INT64_C(2147483648)) value = INT64_C(2147483648);  // stays above the range
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

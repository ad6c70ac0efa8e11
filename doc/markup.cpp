// The markup reader: element look-up by ordinal (GetElement family) and the linear walk over
// the elements of one name (ElementList). Both share one rule for what counts as an opening
// tag: "<name" followed by '>' or a blank. No shared state; any thread, no lock of its own.
#include "doc/markup.h"

#include <climits>
#include <cstring>
#include <utility>

namespace {

constexpr size_t kNone = std::string_view::npos;

// A tab, a line break, '/' or a further letter after the name means another element or a form
// the documents never use, so only these two count as the end of the name.
bool EndsName(char c) {
    return c == '>' || c == ' ';
}

const char* FindOpening(const char* from, const std::string& pattern) {
    for (const char* at = std::strstr(from, pattern.c_str()); at;
         at = std::strstr(at + 1, pattern.c_str())) {
        if (EndsName(at[pattern.size()])) return at;
    }
    return nullptr;
}

// The index a failed look-up of ordinal k reports: k - 1, which must still differ from k so
// that a caller's loop stops.
int32_t Before(int32_t k) {
    return k == INT32_MIN ? -1 : k - 1;
}

}  // namespace

int32_t TextToInt(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return int32_t(value);
}

std::string GetElement(const char* text, const char* name, int32_t* index) {
    int32_t k = index ? *index : 0;
    auto report = [index](int32_t value) {
        if (index) *index = value;
    };
    if (!text || !name) {
        report(-1);
        return std::string();
    }
    const std::string open = std::string("<") + name;
    const char* at = FindOpening(text, open);
    if (!at) {
        report(-1);
        return std::string();
    }
    for (int32_t ordinal = 0; ordinal < k; ++ordinal) {
        const char* next = FindOpening(at + 1, open);
        if (!next) {
            report(ordinal);
            return std::string();
        }
        at = next;
    }
    const char* gt = std::strchr(at, '>');
    if (!gt) {
        report(Before(k));
        return std::string();
    }
    const std::string close = std::string("</") + name + ">";
    const char* end = std::strstr(gt + 1, close.c_str());
    if (!end) {
        report(Before(k));
        return std::string();
    }
    return std::string(gt + 1, end);
}

int32_t GetElementInt(const char* text, const char* name, int32_t* index) {
    return TextToInt(GetElement(text, name, index).c_str());
}

std::string GetElementAt(const char* text, const char* name, int32_t index) {
    return GetElement(text, name, &index);
}

int32_t GetElementIntAt(const char* text, const char* name, int32_t index) {
    return GetElementInt(text, name, &index);
}

ElementList::Finder::Finder(std::string_view text, std::string pattern)
    : text_(text), pattern_(std::move(pattern)), border_(pattern_.size(), 0) {
    for (size_t i = 1, b = 0; i < pattern_.size(); ++i) {
        while (b > 0 && pattern_[i] != pattern_[b]) b = border_[b - 1];
        if (pattern_[i] == pattern_[b]) ++b;
        border_[i] = b;
    }
}

size_t ElementList::Finder::FirstAtOrAfter(size_t from) {
    const size_t m = pattern_.size();
    if (m == 0 || from >= text_.size()) return kNone;
    if (from < last_from_) {  // callers go forward; a step back simply starts afresh
        scanned_ = from;
        matched_ = 0;
        found_ = kNone;
    }
    last_from_ = from;
    if (found_ != kNone && found_ >= from) return found_;
    if (scanned_ < from) {
        scanned_ = from;
        matched_ = 0;
    }
    // A partial match that began before `from` cannot count; keep only its later borders.
    while (matched_ > 0 && scanned_ - matched_ < from) matched_ = border_[matched_ - 1];
    while (scanned_ < text_.size()) {
        if (matched_ == 0) {  // nothing begun: skip straight to the next possible first byte
            const void* first =
                std::memchr(text_.data() + scanned_, pattern_[0], text_.size() - scanned_);
            if (!first) {
                scanned_ = text_.size();
                break;
            }
            scanned_ = size_t(static_cast<const char*>(first) - text_.data());
        }
        const char c = text_[scanned_++];
        while (matched_ > 0 && pattern_[matched_] != c) matched_ = border_[matched_ - 1];
        if (pattern_[matched_] == c) ++matched_;
        if (matched_ == m) {
            const size_t start = scanned_ - m;
            matched_ = border_[m - 1];
            if (start >= from) {
                found_ = start;
                return start;
            }
        }
    }
    found_ = kNone;
    return kNone;
}

ElementList::ElementList(std::string_view text, const char* name)
    : text_(text),
      open_(text, std::string("<") + (name ? name : "")),
      close_(text, std::string("</") + (name ? name : "") + ">"),
      valid_name_(name != nullptr) {}

bool ElementList::Next(std::string_view* content) {
    if (done_ || !valid_name_) return false;
    done_ = true;  // until an element is found
    // Openings are searched one byte after the previous one, as GetElement does.
    size_t at = open_.FirstAtOrAfter(ordinal_ < 0 ? 0 : open_at_ + 1);
    while (at != kNone &&
           (at + open_.size() >= text_.size() || !EndsName(text_[at + open_.size()]))) {
        at = open_.FirstAtOrAfter(at + 1);
    }
    if (at == kNone) return false;
    // The first '>' at or after an opening only moves forward as the openings do.
    if (!gt_known_ || (gt_at_ != kNone && gt_at_ < at)) {
        gt_at_ = text_.find('>', at);
        gt_known_ = true;
    }
    if (gt_at_ == kNone) return false;
    const size_t end = close_.FirstAtOrAfter(gt_at_ + 1);
    if (end == kNone) return false;
    open_at_ = at;
    if (ordinal_ == INT32_MAX) return false;  // GetElement could not count further either
    ++ordinal_;
    if (content) *content = text_.substr(gt_at_ + 1, end - gt_at_ - 1);
    done_ = false;
    return true;
}

int32_t CountElements(std::string_view text, const char* name) {
    ElementList list(text, name);
    int32_t count = 0;
    while (list.Next(nullptr)) ++count;
    return count;
}

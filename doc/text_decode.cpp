// The clean-ups that turn element contents into display text: CDATA markers, tags and
// character references. Each rewrites a string it is given in place and never lengthens it;
// no shared state, so any thread may run them on text it holds.
//
// The rules are stated as "search again from the beginning after every change". Done that way
// a text of a few hundred kilobytes full of references or sections costs seconds, so each
// clean-up here reaches the same result in one left-to-right sweep, stepping back only as far
// as a change can create a new match; and the passes of the reference decoding, once a text
// needs more than a few, look only where the pass before changed something.
#include <algorithm>
#include <cstring>
#include <functional>
#include <queue>
#include <unordered_map>
#include <vector>

#include "doc/text_decode.h"

namespace {

constexpr char kCdataOpen[] = "<![CDATA[";
constexpr size_t kCdataOpenLength = 9;
constexpr char kCdataClose[] = "]]>";
constexpr size_t kCdataCloseLength = 3;

// The text as a doubly linked list of its bytes, so that markers can be removed anywhere in
// constant time while the two search positions keep their place.
class LinkedText {
   public:
    explicit LinkedText(const std::string& text)
        : text_(text), next_(text.size() + 1), prev_(text.size() + 1) {
        for (size_t i = 0; i <= text.size(); ++i) {
            next_[i] = i + 1;
            prev_[i] = i == 0 ? kNone : i - 1;
        }
        head_ = 0;
    }
    static constexpr size_t kNone = size_t(-1);
    size_t end() const { return text_.size(); }
    size_t head() const { return head_; }
    size_t next(size_t node) const { return next_[node]; }

    // Whether the live bytes from `node` on spell `pattern`; *after is the node past them.
    bool MatchAt(size_t node, const char* pattern, size_t length, size_t* after) const {
        for (size_t i = 0; i < length; ++i, node = next_[node]) {
            if (node == end() || text_[node] != pattern[i]) return false;
        }
        *after = node;
        return true;
    }
    // Unlinks `count` live nodes from `first` on; returns the node that now follows them.
    size_t Remove(size_t first, size_t count) {
        size_t last = first;
        for (size_t i = 1; i < count; ++i) last = next_[last];
        const size_t before = prev_[first], after = next_[last];
        if (before == kNone) {
            head_ = after;
        } else {
            next_[before] = after;
        }
        prev_[after] = before;
        return after;
    }
    // The live node `count` places before `node`, or the first node when there are fewer.
    size_t Back(size_t node, size_t count) const {
        for (; count > 0 && prev_[node] != kNone; --count) node = prev_[node];
        return node;
    }
    std::string Collect() const {
        std::string out;
        out.reserve(text_.size());
        for (size_t node = head_; node != end(); node = next_[node]) out += text_[node];
        return out;
    }

   private:
    const std::string& text_;
    std::vector<size_t> next_, prev_;  // node end() is a sentinel after the last byte
    size_t head_;
};

}  // namespace

void StripCdata(std::string* text) {
    if (!text || text->find(kCdataOpen) == std::string::npos) return;
    LinkedText list(*text);
    const size_t end = list.end();
    size_t marker_from = list.head();
    size_t close_from = end;  // no "]]>" starts before it (and after the current marker)
    for (;;) {
        size_t open = marker_from, content = end;
        while (open != end && !list.MatchAt(open, kCdataOpen, kCdataOpenLength, &content)) {
            open = list.next(open);
        }
        if (open == end) break;
        // List order is index order, so node numbers compare as positions do.
        size_t close = close_from != end && close_from >= content ? close_from : content;
        size_t after_close = end;
        while (close != end && !list.MatchAt(close, kCdataClose, kCdataCloseLength, &after_close)) {
            close = list.next(close);
        }
        // Later markers would look for their "]]>" further on still: nothing more to do.
        if (close == end) break;
        const size_t after = list.Remove(close, kCdataCloseLength);
        const size_t at = list.Remove(open, kCdataOpenLength);
        // Nothing before the removed marker held a marker, so a new one must span the joint:
        // it can start at most 8 bytes back. A "]]>" spanning the joint where the closing
        // marker was can start at most 2 bytes back.
        marker_from = list.Back(at, kCdataOpenLength - 1);
        close_from = list.Back(after, kCdataCloseLength - 1);
    }
    *text = list.Collect();
}

void StripTags(std::string* text) {
    if (!text) return;
    std::string& t = *text;
    const size_t n = t.size();
    size_t w = 0, r = 0;
    while (r < n) {
        if (t[r] == '<') {
            const size_t gt = t.find('>', r + 1);
            // With no '>' after this '<' there is none after any later '<' either.
            if (gt == std::string::npos) break;
            r = gt + 1;
            continue;
        }
        t[w++] = t[r++];
    }
    while (r < n) t[w++] = t[r++];
    t.resize(w);
}

namespace {

struct NamedReference {
    const char* text;
    size_t length;
    char byte;
};

// In the order the passes apply them.
constexpr NamedReference kNamed[] = {
    {"&amp;", 5, '&'},  {"&quot;", 6, '"'}, {"&apos;", 6, '\''},
    {"&nbsp;", 6, ' '}, {"&lt;", 4, '<'},   {"&gt;", 4, '>'},
};

constexpr size_t kMaxReferenceText = 15;

// Replaces every occurrence of one named reference, leftmost first. The replacing byte is
// put back in front of the unread text and read again: only '&' can begin a new occurrence,
// and only at its own place, so this is the same as searching again from the beginning.
bool ReplaceNamed(std::string* text, const NamedReference& ref) {
    std::string& t = *text;
    const size_t n = t.size();
    size_t w = 0, r = 0;
    bool changed = false;
    while (r < n) {
        if (t[r] == '&' && n - r >= ref.length && t.compare(r, ref.length, ref.text) == 0) {
            r += ref.length - 1;
            t[r] = ref.byte;
            changed = true;
            continue;
        }
        t[w++] = t[r++];
    }
    t.resize(w);
    return changed;
}

bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int DigitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (!hex) return -1;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a reference's text as "%u" (or "%x" after a lower-case 'x') reads it: white space,
// a sign, digits, anything after them ignored. A minus sign would make a huge unsigned value,
// so like an overflow it leaves no usable code point.
bool ReadCodePoint(const char* s, size_t length, uint32_t* cp) {
    const char* end = s + length;
    bool hex = false;
    if (s < end && *s == 'x') {
        hex = true;
        ++s;
    }
    while (s < end && IsBlank(*s)) ++s;
    bool negative = false;
    if (s < end && (*s == '+' || *s == '-')) negative = *s++ == '-';
    if (hex && end - s >= 3 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') &&
        DigitValue(s[2], true) >= 0) {
        s += 2;
    }
    uint64_t value = 0;
    bool any = false;
    for (int d; s < end && (d = DigitValue(*s, hex)) >= 0; ++s) {
        value = value * (hex ? 16 : 10) + uint64_t(d);
        if (value > 0x10FFFF) value = 0x110000;  // stays out of range, cannot overflow
        any = true;
    }
    if (!any || negative || value == 0 || value > 0x10FFFF) return false;
    *cp = uint32_t(value);
    return true;
}

// The Windows-1257 byte of a code point: the first byte of its UTF-8 form converted, which
// is '?' for a character the code page lacks. Results are kept per call in `cache`.
bool ReferenceByte(uint32_t cp, char* byte, std::unordered_map<uint32_t, int>* cache) {
    auto known = cache->find(cp);
    if (known == cache->end()) {
        char utf8[4];
        const char* end = EncodeUtf8(utf8, cp);
        std::string converted;
        int value = -1;
        if (end &&
            ConvertCharset(utf8, size_t(end - utf8), &converted, "utf-8", "windows-1257") == 1 &&
            !converted.empty()) {
            value = static_cast<unsigned char>(converted[0]);
        }
        known = cache->emplace(cp, value).first;
    }
    if (known->second < 0) return false;
    *byte = char(known->second);
    return true;
}

// Replaces the numeric references, leftmost first. One that cannot become a byte stays and
// the search goes on after its "&#", so a pass never meets it twice. The new byte is read
// again, and when it is '#' after an '&' that pair is read again too: those are the only
// places where a replacement can begin a new reference.
bool ReplaceNumeric(std::string* text, std::unordered_map<uint32_t, int>* cache) {
    std::string& t = *text;
    const size_t n = t.size();
    size_t w = 0, r = 0;
    bool changed = false;
    while (r < n) {
        if (t[r] == '&' && r + 1 < n && t[r + 1] == '#') {
            const size_t start = r + 2;
            const size_t limit = std::min(n, start + kMaxReferenceText + 1);
            const void* semi = std::memchr(t.data() + start, ';', limit - start);
            uint32_t cp;
            char byte;
            if (semi) {
                const size_t end = size_t(static_cast<const char*>(semi) - t.data());
                if (ReadCodePoint(t.data() + start, end - start, &cp) &&
                    ReferenceByte(cp, &byte, cache)) {
                    r = end;
                    t[r] = byte;
                    if (byte == '#' && w > 0 && t[w - 1] == '&') {
                        --w;
                        t[--r] = '&';
                    }
                    changed = true;
                    continue;
                }
            }
            t[w++] = t[r++];
            t[w++] = t[r++];
            continue;
        }
        t[w++] = t[r++];
    }
    t.resize(w);
    return changed;
}

// Decodes references pass after pass on the text held as a linked list of its bytes. The first
// pass reads every byte; later passes look only near the places an earlier step changed,
// because a text a step has left alone has nothing for it anywhere else. So a text that needs
// many passes (an entity escaped over and over) costs its changes, not passes times length.
//
// Within a step the next match looked at is always the leftmost one possible, which is what
// searching again from the beginning after each change gives.
class EntityDecoder {
   public:
    explicit EntityDecoder(std::string* text)
        : text_(*text),
          end_(text->size()),
          next_(end_ + 1),
          prev_(end_ + 1),
          gone_(end_ + 1, 0),
          left_in_pass_(end_ + 1, 0) {
        for (size_t i = 0; i <= end_; ++i) {
            next_[i] = uint32_t(i + 1);
            prev_[i] = uint32_t(i == 0 ? kNone : i - 1);
        }
    }

    void Run() {
        bool changed = true;
        for (pass_ = 1; changed; ++pass_) {
            changed = false;
            for (int step = 0; step < kSteps; ++step) changed |= Step(step, pass_ == 1);
        }
        std::string out;
        out.reserve(end_);
        for (size_t node = head_; node != end_; node = next_[node]) out += text_[node];
        text_.swap(out);
    }

   private:
    static constexpr size_t kNone = 0xFFFFFFFFu;  // nodes are 32-bit to keep the list small
    static constexpr int kSteps = 7;              // the six named references, then the numeric ones
    static constexpr int kNumeric = 6;
    // How far before a changed byte a match that includes it can begin.
    static size_t Reach(int step) {
        return step == kNumeric ? kMaxReferenceText + 2 : kNamed[step].length - 1;
    }

    using Candidates = std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>>;

    bool Step(int step, bool everything) {
        Candidates candidates;
        std::vector<size_t> dirty;
        dirty.swap(dirty_[step]);
        for (size_t node : dirty) {
            if (!gone_[node]) AddAround(&candidates, node, Reach(step));
        }
        size_t cursor = everything ? head_ : end_;
        bool changed = false;
        for (;;) {
            size_t node;
            if (!candidates.empty() && (cursor == end_ || candidates.top() <= cursor)) {
                node = candidates.top();
                candidates.pop();
            } else if (cursor != end_) {
                node = cursor;
                cursor = next_[cursor];
            } else {
                break;
            }
            if (gone_[node] || text_[node] != '&') continue;
            size_t last = node;
            char byte = 0;
            if (!MatchAt(node, step, &last, &byte)) continue;
            Replace(node, last, byte);
            if (cursor != end_ && gone_[cursor]) cursor = next_[node];
            // A numeric reference before the new byte was either looked at already in this
            // pass or lies where nothing changed, so it stays as a pass would leave it; only
            // one that the new byte completes, beginning at it or just before it, is new.
            AddAround(&candidates, node, step == kNumeric ? 1 : Reach(step));
            changed = true;
        }
        return changed;
    }

    // Whether a reference of this step begins at `node`; its last node and its byte if so.
    bool MatchAt(size_t node, int step, size_t* last, char* byte) {
        if (step != kNumeric) {
            const NamedReference& ref = kNamed[step];
            size_t at = node;
            for (size_t i = 0; i < ref.length; ++i, at = next_[at]) {
                if (at == end_ || text_[at] != ref.text[i]) return false;
                *last = at;
            }
            *byte = ref.byte;
            return true;
        }
        if (left_in_pass_[node] == pass_) return false;  // left in place earlier this pass
        size_t at = next_[node];
        if (at == end_ || text_[at] != '#') return false;
        char reference[kMaxReferenceText + 1];
        size_t length = 0;
        uint32_t cp;
        for (at = next_[at]; at != end_ && length <= kMaxReferenceText; at = next_[at]) {
            if (text_[at] == ';') {
                if (ReadCodePoint(reference, length, &cp) && ReferenceByte(cp, byte, &cache_)) {
                    *last = at;
                    return true;
                }
                break;
            }
            reference[length++] = text_[at];
        }
        left_in_pass_[node] = pass_;
        return false;
    }

    // The reference from `first` to `last` becomes `byte`, kept in the first node.
    void Replace(size_t first, size_t last, char byte) {
        text_[first] = byte;
        const size_t after = next_[last];
        for (size_t node = next_[first]; node != after; node = next_[node]) gone_[node] = 1;
        next_[first] = uint32_t(after);
        prev_[after] = uint32_t(first);
        for (auto& dirty : dirty_) dirty.push_back(first);
    }

    void AddAround(Candidates* candidates, size_t node, size_t reach) {
        size_t from = node;
        for (size_t i = 0; i < reach && prev_[from] != kNone; ++i) from = prev_[from];
        // Every reference begins with '&'; a byte that becomes one is itself a changed node.
        for (;; from = next_[from]) {
            if (text_[from] == '&') candidates->push(from);
            if (from == node) break;
        }
    }

    std::string& text_;
    const size_t end_;  // sentinel node after the last byte
    size_t head_ = 0;   // the first byte is never removed: a replacement keeps its first node
    std::vector<uint32_t> next_, prev_;
    std::vector<uint8_t> gone_;
    std::vector<uint32_t> left_in_pass_;  // pass in which a numeric reference stayed
    std::vector<size_t> dirty_[kSteps];   // changed nodes each step has not looked near yet
    uint32_t pass_ = 0;
    std::unordered_map<uint32_t, int> cache_;
};

}  // namespace

void DecodeEntities(std::string* text) {
    if (!text) return;
    // Nearly every text is done in one or two passes, which a plain sweep does without the
    // list's bookkeeping; a text that keeps changing goes on by its changes alone.
    std::unordered_map<uint32_t, int> cache;
    for (int pass = 0; pass < 3; ++pass) {
        if (text->find('&') == std::string::npos) return;
        bool changed = false;
        for (const NamedReference& ref : kNamed) changed |= ReplaceNamed(text, ref);
        changed |= ReplaceNumeric(text, &cache);
        if (!changed) return;
    }
    DecodeEntitiesByChanges(text);
}

void DecodeEntitiesByChanges(std::string* text) {
    if (!text || text->find('&') == std::string::npos) return;
    if (text->size() < 0xFFFFFFFFu) {
        EntityDecoder(text).Run();
        return;
    }
    std::unordered_map<uint32_t, int> cache;  // beyond 32-bit nodes: whole passes
    for (bool changed = true; changed;) {
        changed = false;
        for (const NamedReference& ref : kNamed) changed |= ReplaceNamed(text, ref);
        changed |= ReplaceNumeric(text, &cache);
    }
}

void DecodeText(std::string* text, int strip_cdata, int decode_entities, int strip_tags) {
    if (!text) return;
    if (strip_cdata) StripCdata(text);
    if (strip_tags) StripTags(text);
    if (decode_entities) DecodeEntities(text);
}

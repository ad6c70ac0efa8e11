// The tag index of a document and the walks over it (see doc/tag_index.h). One parse, one
// thread; no shared state.
#include "doc/tag_index.h"

#include <algorithm>
#include <cstring>

namespace {

// Longest name the parser looks for ("menu_separator") with room to spare; a longer run of
// name bytes cannot be one of ours.
constexpr uint32_t kLongestName = 32;

bool IsOpening(const TagIndex& index, const TagIndex::Tag& tag, std::string_view name,
               size_t range_end) {
    if (tag.len != name.size()) return false;
    // The byte after the name must be inside the range, as it must be inside the searched text.
    if (tag.pos + 1 + name.size() >= range_end) return false;
    const char* at = index.text().data() + tag.pos + 1;
    // Most tags differ from the name in their first byte; checking it here saves a call.
    return at[0] == name[0] && std::memcmp(at, name.data(), name.size()) == 0;
}

bool IsClosing(const TagIndex& index, const TagIndex::Tag& tag, std::string_view name,
               size_t range_end) {
    if (tag.len != name.size() + 1 || tag.end != '>') return false;
    if (tag.pos + name.size() + 3 > range_end) return false;
    const char* at = index.text().data() + tag.pos + 1;
    return at[0] == '/' && at[1] == name[0] && std::memcmp(at + 1, name.data(), name.size()) == 0;
}

// First tag at or after byte `pos`, looked for from tag `from` on: the tag sought is nearly
// always the next one, and a long stretch of tags falls back to a binary search.
size_t FirstTagFrom(const TagIndex& index, size_t from, size_t pos) {
    const auto& tags = index.tags();
    for (size_t steps = 0; steps < 8; ++steps, ++from) {
        if (from >= tags.size() || tags[from].pos >= pos) return from;
    }
    return index.FirstTagAt(pos);
}

// First '>' at or after an opening, inside the range; npos when none.
size_t GreaterThanAfter(const TagIndex& index, const TagIndex::Tag& tag, size_t range_end) {
    if (tag.end == '>') return tag.pos + 1 + tag.len;
    const char* text = index.text().data();
    const size_t from = tag.pos + 1 + tag.len;
    const void* gt = std::memchr(text + from, '>', range_end - from);
    return gt ? static_cast<size_t>(static_cast<const char*>(gt) - text) : std::string_view::npos;
}

// Content of the element opened by tag `t`, with its closing tag searched from `close_from`.
bool ContentOf(const TagRange& range, size_t t, std::string_view name, TagRange* content) {
    const TagIndex& index = *range.index;
    const auto& tags = index.tags();
    const size_t gt = GreaterThanAfter(index, tags[t], range.end);
    if (gt == std::string_view::npos) return false;
    const size_t body_tag = FirstTagFrom(index, t + 1, gt + 1);
    for (size_t c = body_tag; c < range.end_tag; ++c) {
        if (!IsClosing(index, tags[c], name, range.end)) continue;
        *content = TagRange{&index, gt + 1, tags[c].pos, body_tag, c};
        return true;
    }
    return false;
}

}  // namespace

TagIndex::TagIndex(std::string_view text) : text_(text) {
    tags_.reserve(text.size() / 8 + 1);
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* p = begin; p < end; ++p) {
        if (*p != '<') continue;
        const char* q = p + 1;
        while (q < end && *q != '>' && *q != ' ' &&
               static_cast<uint32_t>(q - p - 1) <= kLongestName) {
            ++q;
        }
        Tag tag{static_cast<size_t>(p - begin), kLong, 0};
        if (q < end && (*q == '>' || *q == ' ')) {
            tag.len = static_cast<uint32_t>(q - p - 1);
            tag.end = *q;
        }
        tags_.push_back(tag);
    }
}

size_t TagIndex::FirstTagAt(size_t pos) const {
    return static_cast<size_t>(
        std::lower_bound(tags_.begin(), tags_.end(), pos,
                         [](const Tag& tag, size_t at) { return tag.pos < at; }) -
        tags_.begin());
}

TagRange WholeText(const TagIndex& index) {
    return TagRange{&index, 0, index.text().size(), 0, index.tags().size()};
}

TagList::TagList(const TagRange& range, const char* name)
    : range_(range), name_(name ? name : ""), tag_(range.first_tag), close_tag_(range.end_tag) {
    done_ = name == nullptr || name_.empty();
}

bool TagList::Next(TagRange* content) {
    if (done_) return false;
    done_ = true;  // until an element is found
    const TagIndex& index = *range_.index;
    const auto& tags = index.tags();
    size_t t = tag_;
    while (t < range_.end_tag && !IsOpening(index, tags[t], name_, range_.end)) ++t;
    if (t >= range_.end_tag) return false;
    tag_ = t + 1;  // the next opening is searched after this one, nested ones included
    const size_t at = tags[t].pos;
    // The first '>' and the closing tag only move forward as the openings do; a cached one at
    // or after the new position is still the first there.
    if (!gt_known_ || (gt_found_ && gt_at_ < at)) {
        gt_at_ = GreaterThanAfter(index, tags[t], range_.end);
        gt_found_ = gt_at_ != std::string_view::npos;
        gt_known_ = true;
    }
    if (!gt_found_) return false;
    const size_t body = gt_at_ + 1;
    const size_t body_tag = FirstTagFrom(index, t + 1, body);
    if (!close_known_ || (close_tag_ < range_.end_tag && tags[close_tag_].pos < body)) {
        close_tag_ = body_tag;
        while (close_tag_ < range_.end_tag &&
               !IsClosing(index, tags[close_tag_], name_, range_.end)) {
            ++close_tag_;
        }
        close_known_ = true;
    }
    if (close_tag_ >= range_.end_tag) return false;
    if (content) {
        *content = TagRange{&index, body, tags[close_tag_].pos, std::min(body_tag, close_tag_),
                            close_tag_};
    }
    done_ = false;
    return true;
}

void FirstTagElements(const TagRange& range, const std::string_view* names, size_t count,
                      TagRange* contents, bool* present) {
    constexpr size_t kMaxNames = 16;
    size_t openings[kMaxNames];
    uint64_t lengths = 0;  // bit n set: some name still missing has n bytes
    size_t missing = 0;
    for (size_t i = 0; i < count; ++i) {
        contents[i] =
            TagRange{range.index, range.begin, range.begin, range.first_tag, range.first_tag};
        present[i] = false;
        if (i >= kMaxNames) continue;
        openings[i] = range.end_tag;
        if (names[i].empty() || names[i].size() > kLongestName) continue;
        lengths |= uint64_t{1} << names[i].size();
        ++missing;
    }
    const TagIndex& index = *range.index;
    const auto& tags = index.tags();
    for (size_t t = range.first_tag; missing > 0 && t < range.end_tag; ++t) {
        const uint32_t len = tags[t].len;
        if (len > kLongestName || !((lengths >> len) & 1)) continue;
        for (size_t i = 0; i < count && i < kMaxNames; ++i) {
            if (openings[i] != range.end_tag || names[i].empty()) continue;
            if (!IsOpening(index, tags[t], names[i], range.end)) continue;
            openings[i] = t;
            --missing;
        }
    }
    for (size_t i = 0; i < count && i < kMaxNames; ++i) {
        if (openings[i] == range.end_tag || names[i].empty()) continue;
        present[i] = ContentOf(range, openings[i], names[i], &contents[i]);
    }
}

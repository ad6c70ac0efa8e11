// An index of every '<' of a document with the name that follows it, built in one pass, so the
// parser's walks over items, runs and their fields look at tags instead of bytes. Lookups over
// a TagRange give exactly what the markup reader's ordinal look-ups give on the range's text.
// Built and used by one parse on one thread (under parse_lock); the document must outlive it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class TagIndex {
   public:
    explicit TagIndex(std::string_view text);

    struct Tag {
        size_t pos;    // of the '<'
        uint32_t len;  // bytes of the name up to the first '>' or blank; kLong when none of ours
        char end;      // that '>' or blank
    };
    static constexpr uint32_t kLong = UINT32_MAX;

    std::string_view text() const { return text_; }
    const std::vector<Tag>& tags() const { return tags_; }
    // Index of the first tag at or after byte `pos`.
    size_t FirstTagAt(size_t pos) const;

   private:
    std::string_view text_;
    std::vector<Tag> tags_;
};

// A stretch of the indexed text: bytes [begin, end) and the tags that start in it.
struct TagRange {
    const TagIndex* index = nullptr;
    size_t begin = 0, end = 0;
    size_t first_tag = 0, end_tag = 0;
    std::string_view View() const { return index->text().substr(begin, end - begin); }
};

TagRange WholeText(const TagIndex& index);

// The elements of one name in a range, in order, as ElementList walks them.
class TagList {
   public:
    TagList(const TagRange& range, const char* name);
    bool Next(TagRange* content);

   private:
    TagRange range_;
    std::string_view name_;
    size_t tag_ = 0;  // next tag to look at for an opening
    size_t gt_at_ = 0;
    bool gt_known_ = false, gt_found_ = false;
    size_t close_tag_ = 0;  // cached closing tag index (end_tag when none)
    bool close_known_ = false;
    bool done_ = false;
};

// The first elements of several names in one pass over a range's tags (at most 16 names;
// empty names are never present).
void FirstTagElements(const TagRange& range, const std::string_view* names, size_t count,
                      TagRange* contents, bool* present);

// Internal to the parser: the document's top-level elements found in one pass, handed to the
// steps so a parse reads the whole document a fixed small number of times. Views point into
// the document, which the caller keeps alive for the whole parse (under parse_lock).
#pragma once
#include <string_view>

#include "doc/tag_index.h"

struct DocumentTop {
    std::string_view found, timeout, bgcolor, meta, application;
    bool has_bgcolor = false;
};

DocumentTop ReadDocumentTop(const TagIndex& index);
void ParseSlotsOf(const TagIndex& index, const DocumentTop& top);
void ParseNoticeOf(std::string_view application);

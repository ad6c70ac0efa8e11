// Merges server_document and channel_markup into one document and parses it. Called without
// any lock held by the news fetch thread and the RSS thread; takes parse_lock for the whole
// run and document_lock only while it builds the merged text.
#pragma once
#include <string>

void PrepareAndParseKorvaData();

// The merge alone (no locks, no parse): the document that would be handed to the parser.
// server_doc or markup null means the producer has no text. The channel items go after the
// server's items, before its "<meta>" (or at its end when it has none), and "found" is raised
// by item_count. A server document without a "<found>" followed by "</found>" has no count to
// raise and is handed over unchanged.
std::string MergeDocuments(const std::string* server_doc, const std::string* markup,
                           int item_count);

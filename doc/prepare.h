// Merges server_document and channel_markup into one document and parses it. Called without
// any lock held by the news fetch thread and the RSS thread; takes parse_lock for the whole
// run and document_lock while it builds the merged text.
#pragma once
#include <string>

void PrepareAndParseKorvaData();

// The merge alone (no locks, no parse): the document that would be handed to the parser.
std::string MergeDocuments(const std::string* server_doc, const std::string* markup,
                           int item_count);

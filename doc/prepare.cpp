// The hand-off from the two producers to the parser: the server's document and the RSS
// thread's channel items are merged into one document, which is dumped and parsed. The news
// fetch thread and the RSS thread both call PrepareAndParseKorvaData; parse_lock keeps their
// runs apart, and document_lock is held only while the producers' texts are read.
#include "doc/prepare.h"

#include <cstdint>
#include <string>

#include "app/log.h"
#include "app/shared_state.h"
#include "doc/fields.h"
#include "doc/parser.h"
#include "doc/records.h"

std::string MergeDocuments(const std::string* server_doc, const std::string* markup,
                           int item_count) {
    if (item_count <= 0 || !markup) return server_doc ? *server_doc : std::string();
    // Channel items are never shown without a server document.
    if (!server_doc) return std::string();
    const std::string& server = *server_doc;

    static const std::string kFoundOpen = "<found>", kFoundClose = "</found>", kMeta = "<meta>";
    const size_t found_open = server.find(kFoundOpen);
    if (found_open == std::string::npos) return server;
    const size_t count_at = found_open + kFoundOpen.size();
    const size_t found_close = server.find(kFoundClose, count_at);
    if (found_close == std::string::npos) return server;
    // The items end where the meta section begins; a document without one (the refresh cycle's
    // stand-in "<timeout>10</timeout><found>0</found>") takes the channel items at its end.
    size_t meta_at = server.find(kMeta, found_close);
    if (meta_at == std::string::npos) meta_at = server.size();

    int64_t found = FirstElementInt(server, "found");
    // A server that has nothing but one not-news item (a "no news" notice) gives way to the
    // channel items.
    const bool dropped = found == 1 && FirstElementInt(server, "notnews") == 1;
    if (dropped) found = 0;

    std::string merged;
    merged.reserve(server.size() + markup->size() + 16);
    merged.append(server, 0, count_at);
    merged += std::to_string(found + item_count);
    if (dropped) {
        merged += "</found>\n";
    } else {
        merged.append(server, found_close, meta_at - found_close);
    }
    merged += *markup;
    merged.append(server, meta_at, std::string::npos);
    return merged;
}

void PrepareAndParseKorvaData() {
    std::lock_guard<std::recursive_mutex> parse(parse_lock);
    WriteLogLine("PrepareAndParseKorvaData() - begin");
    std::string merged;
    {
        std::lock_guard<std::recursive_mutex> documents(document_lock);
        merged =
            MergeDocuments(server_document_present ? &server_document : nullptr,
                           channel_markup_present ? &channel_markup : nullptr, channel_item_count);
    }
    WriteDumpFile("final.txt", merged);
    WriteLogLine("begin parse");
    WriteLogLine(merged);
    ParseKorvaData(merged.c_str());
    WriteLogLine("end parse");
    merged.clear();
    WriteLogLine("PrepareAndParseKorvaData() - end");
}

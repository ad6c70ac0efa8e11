// libFuzzer target: whole headline documents through the parser as the ticker runs it, a
// first-cycle parse and a later one (menus carried over, a slot on screen kept), and the merge
// with channel items in front of both. The process-wide state is put back before each input so
// it cannot grow from one input to the next.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/settings.h"
#include "app/shared_state.h"
#include "doc/parser.h"
#include "doc/prepare.h"
#include "doc/records.h"

namespace {
MemorySettingsStore g_store;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetSettingsStore(&g_store);
    g_store.Clear();
    g_store.Write("[lang]", "[lv][en]");
    ResetSharedState();
    ResetDocumentState();

    const std::string document(reinterpret_cast<const char*>(data), size);
    // The first cycle: placeholders, stored menu choices.
    ParseKorvaData(document.c_str());
    // A later cycle: what is on screen stays, menus carry the user's choices.
    elapsed_ms = 0;
    if (!headline_slots.empty()) headline_slots[0].on_screen = 1;
    if (!server_menus.empty() && !server_menus[0].options.empty()) {
        server_menus[0].options[0].checked = 1;
    }
    meta_digest.clear();
    ParseKorvaData(document.c_str());

    // The same text as the server's document with channel items merged in, and as channel
    // markup behind the fallback document.
    const std::string channels = "<item><text><content>c</content></text></item>";
    server_document_present = true;
    server_document = document;
    channel_markup_present = true;
    channel_markup = channels;
    channel_item_count = 1;
    PrepareAndParseKorvaData();
    server_document = "<timeout>10</timeout><found>0</found>";
    channel_markup = document;
    channel_item_count = 3;
    PrepareAndParseKorvaData();

    ResetDocumentState();
    SetSettingsStore(nullptr);
    return 0;
}

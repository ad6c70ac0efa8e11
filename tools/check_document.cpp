// check-document: parses a headline document the way the ticker does on its first request
// cycle (no stored settings, the elapsed counter still negative) and prints what the strip and
// the tray menu would then hold, as text for a person or as one JSON object for a program, with
// warnings for the mistakes the format makes easy. Single-threaded; it owns the process-wide
// parser state while it runs.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/config.h"
#include "app/settings.h"
#include "app/shared_state.h"
#include "doc/fields.h"
#include "doc/markup.h"
#include "doc/parser.h"
#include "doc/records.h"
#include "doc/text_decode.h"
#include "tools/commands.h"

namespace {

// Default for --version; the same string is parsed into both own_version and announced_version
// before the parse.
const char* kDefaultVersion = "1.1.4.1";

// Windows-1257 to UTF-8 one byte at a time, so no text is too long for the converter's buffer.
std::string ToUtf8(const std::string& text) {
    // 256 entries, one per byte value, each holding that byte's UTF-8 text. Filled on the first
    // call and reused afterwards. Bytes below 0x80 map to themselves. A higher byte takes the
    // converter's output only when the converter reports 1 and the output is not empty; otherwise
    // it prints as "?".
    static std::string table[256];
    static bool ready = false;
    if (!ready) {
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            std::string out;
            if (b < 0x80) {
                table[b] = std::string(1, byte);
            } else if (ConvertCharset(&byte, 1, &out, "windows-1257", "utf-8") == 1 &&
                       !out.empty()) {
                table[b] = out;
            } else {
                table[b] = "?";
            }
        }
        ready = true;
    }
    std::string out;
    // Iterating as unsigned char keeps bytes above 0x7F from indexing the table with a negative
    // value.
    for (unsigned char c : text) out += table[c];
    return out;
}

// Takes a COLORREF-style value with red in the low byte and prints it as RRGGBB, ignoring the top
// byte. Example: 0x00336699 gives red 0x99, green 0x66, blue 0x33, printed as "996633". Eight
// chars fit the six digits plus the terminator.
std::string Hex6(uint32_t colorref) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", colorref & 0xFF, (colorref >> 8) & 0xFF,
                  (colorref >> 16) & 0xFF);
    return text;
}

std::string VersionString(const uint16_t version[4]) {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", version[0], version[1], version[2], version[3]);
    return text;
}

// Lists the set style bits by name in bit order, comma-separated; e.g. 5 gives "bold,italic".
// Unknown bits are ignored, and no known bit gives "-".
std::string StyleNames(int32_t style) {
    std::string names;
    const struct {
        int32_t bit;
        const char* name;
    } bits[] = {{1, "bold"}, {2, "underline"}, {4, "italic"}, {8, "strikeout"}};
    for (const auto& b : bits) {
        if (!(style & b.bit)) continue;
        if (!names.empty()) names += ',';
        names += b.name;
    }
    return names.empty() ? "-" : names;
}

// A Windows-1257 text as a quoted UTF-8 string, escaped for JSON (also readable as plain text).
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : ToUtf8(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Exactly six characters, each 0-9, a-f or A-F; "#336699" fails on its length.
bool IsSixHexDigits(std::string_view text) {
    if (text.size() != 6) return false;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Offset of the content of the first `name` element in text, or npos.
size_t FirstContentAt(std::string_view text, const char* name) {
    // The difference of the two data pointers is an offset into text, so two results from the same
    // text can be compared for order.
    std::string_view content;
    if (!FirstElement(text, name, &content)) return std::string_view::npos;
    return static_cast<size_t>(content.data() - text.data());
}

// Checks each `member` element of section, numbered k from 0. It warns when that element has both
// a title and an option and its first title starts after its first option. The warning quotes the
// title the parser will read. Elements lacking either one are counted but not reported.
void WarnTitleAfterOptions(std::string_view section, const char* member, const char* what,
                           std::vector<std::string>* warnings) {
    ElementList list(section, member);
    std::string_view text;
    for (int k = 0; list.Next(&text); ++k) {
        const size_t title = FirstContentAt(text, "title");
        const size_t option = FirstContentAt(text, "option");
        if (title == std::string_view::npos || option == std::string_view::npos) continue;
        if (title < option) continue;
        warnings->push_back(std::string(what) + " " + std::to_string(k) + " (param_name " +
                            Quote(FirstElementText(text, "param_name")) +
                            "): \"title\" comes after its options, so it is read as " +
                            Quote(FirstElementText(text, "title")));
    }
}

// Collects the format mistakes in three groups: headline element names and misplaced titles inside
// meta, colours that are not six hex digits, and a "found" that is missing or does not match the
// items.
std::vector<std::string> FindTraps(std::string_view doc) {
    std::vector<std::string> warnings;
    std::string_view meta;
    if (FirstElement(doc, "meta", &meta)) {
        // Any item or text element inside meta counts, even one nested deeper, and each name gives
        // one warning at most.
        for (const char* name : {"item", "text"}) {
            if (CountElements(meta, name) > 0) {
                warnings.push_back(std::string("\"") + name +
                                   "\" inside \"meta\": names of headline elements are looked up "
                                   "in the whole document or item, so it is read as headline "
                                   "content");
            }
        }
        WarnTitleAfterOptions(meta, "menu", "menu", &warnings);
        std::string_view section;
        if (FirstElement(meta, "sources", &section)) {
            WarnTitleAfterOptions(section, "source", "source group", &warnings);
        }
        if (FirstElement(meta, "rss", &section)) {
            WarnTitleAfterOptions(section, "category", "channel category", &warnings);
        }
    }

    std::string_view color;
    // Only the first bgcolor is checked; the warning shows what ParseColor makes of it, in the
    // same RRGGBB form as the output.
    if (FirstElement(doc, "bgcolor", &color) && !IsSixHexDigits(color)) {
        warnings.push_back("\"bgcolor\" " + Quote(std::string(color)) +
                           " is not six hexadecimal digits RRGGBB; it reads as " +
                           Hex6(ParseColor(std::string(color).c_str())));
    }
    ElementList items(doc, "item");
    std::string_view item;
    int32_t item_count = 0;
    // item_count ends as the number of items in the whole document; the "found" checks below
    // compare against it.
    for (; items.Next(&item); ++item_count) {
        ElementList runs(item, "text");
        std::string_view run;
        for (int i = 0; runs.Next(&run); ++i) {
            // Runs without a color and runs with a well-formed one are skipped; i counts every run
            // of the item.
            if (!FirstElement(run, "color", &color) || IsSixHexDigits(color)) continue;
            warnings.push_back("item " + std::to_string(item_count) + " run " + std::to_string(i) +
                               ": \"color\" " + Quote(std::string(color)) +
                               " is not six hexadecimal digits RRGGBB; it reads as " +
                               Hex6(ParseColor(std::string(color).c_str())));
        }
    }

    std::string_view found_text;
    const bool has_found = FirstElement(doc, "found", &found_text);
    // When "found" is absent its value is never used; has_found picks the branch.
    const int32_t found = ReadInt(found_text);
    // The branches are tried in order, so at most one "found" warning is made. Example: found 3
    // with 5 items passes the limit and sign checks, and reports that the items beyond it are not
    // shown.
    if (!has_found) {
        warnings.push_back("no \"found\": the ring keeps its size and " +
                           std::to_string(item_count) + " item(s) may not all be shown");
    } else if (found > kMaxHeadlineSlots) {
        warnings.push_back("\"found\" " + std::to_string(found) + " is above the limit of " +
                           std::to_string(kMaxHeadlineSlots) + " slots");
    } else if (found <= 0) {
        warnings.push_back("\"found\" " + std::to_string(found) +
                           " leaves the ring at its current size; the document has " +
                           std::to_string(item_count) + " item(s)");
    } else if (found != item_count) {
        warnings.push_back("\"found\" is " + std::to_string(found) + " but the document has " +
                           std::to_string(item_count) + " item(s)" +
                           (found > item_count ? "; the other slots show the no-news placeholder"
                                               : "; the items beyond it are not shown"));
    }
    return warnings;
}

// Prints the parser's shared state as it stands after the parse, one labelled line per value, with
// the warnings last on the same stream.
void PrintText(FILE* out, const std::vector<std::string>& warnings) {
    std::fprintf(out, "headline_count: %d\n", headline_count);
    std::fprintf(out, "refresh_interval_ms: %d\n", refresh_interval_ms.load());
    std::fprintf(out, "background_color: %s\n", Hex6(background_color).c_str());
    std::fprintf(out, "news_count: %d\n", news_count.load());
    // One line per slot, empty ones included, then one indented line per run of that slot.
    for (size_t k = 0; k < headline_slots.size(); ++k) {
        const HeadlineSlot& slot = headline_slots[k];
        std::fprintf(out, "slot %zu: %s %s href %s\n", k, slot.filled ? "filled" : "empty",
                     slot.is_news ? "news" : "not-news", Quote(slot.href).c_str());
        for (size_t i = 0; i < slot.runs.size(); ++i) {
            const TextRun& run = slot.runs[i];
            std::fprintf(out, "  run %zu: %s color %s font %d size %d style %d (%s)\n", i,
                         Quote(run.text).c_str(), Hex6(run.color).c_str(), run.font, run.size,
                         run.style, StyleNames(run.style).c_str());
        }
    }
    std::fprintf(out, "server_menus: %zu\n", server_menus.size());
    for (const ServerMenu& menu : server_menus) {
        std::fprintf(out, "  menu %s param_name %s ids %d-%d%s%s%s%s\n", Quote(menu.title).c_str(),
                     Quote(menu.param_name).c_str(), menu.first_id, menu.last_id,
                     menu.exclusive ? " exclusive" : "", menu.required ? " required" : "",
                     menu.menu_disabled ? " menu_disabled" : "",
                     menu.menu_separator ? " menu_separator" : "");
        for (const MenuOption& option : menu.options) {
            std::fprintf(out, "    [%c] %d %s = %s%s%s\n", option.checked ? 'x' : ' ',
                         option.command_id, Quote(option.title).c_str(),
                         Quote(option.param_value).c_str(), option.disabled ? " disabled" : "",
                         option.separator ? " separator" : "");
        }
    }
    std::fprintf(out, "notice_url: %s\n", Quote(notice_url).c_str());
    std::fprintf(out, "notice_text: %s\n", Quote(notice_text).c_str());
    std::fprintf(out, "notice_title: %s\n", Quote(notice_title).c_str());
    std::fprintf(out, "announced_version: %s\n", VersionString(announced_version).c_str());
    std::fprintf(out, "new_version_pending: %d\n", new_version_pending.load());
    for (const std::string& warning : warnings) {
        std::fprintf(out, "warning: %s\n", warning.c_str());
    }
}

// Writes the JSON by hand. Each list element after the first is preceded by a comma. A list's
// closing bracket moves to its own line only when the list has elements, so an empty list prints
// as [].
void PrintJson(FILE* out) {
    std::fprintf(out, "{\n  \"headline_count\": %d,\n", headline_count);
    std::fprintf(out, "  \"refresh_interval_ms\": %d,\n", refresh_interval_ms.load());
    std::fprintf(out, "  \"background_color\": \"%s\",\n", Hex6(background_color).c_str());
    std::fprintf(out, "  \"news_count\": %d,\n  \"slots\": [", news_count.load());
    for (size_t k = 0; k < headline_slots.size(); ++k) {
        const HeadlineSlot& slot = headline_slots[k];
        // The literal prefix opens the runs list of this slot; the closing line below depends on
        // whether it got any runs.
        std::fprintf(out, "%s\n    {\"filled\": %d, \"is_news\": %d, \"href\": %s, \"runs\": [",
                     k ? "," : "", slot.filled, slot.is_news, Quote(slot.href).c_str());
        for (size_t i = 0; i < slot.runs.size(); ++i) {
            const TextRun& run = slot.runs[i];
            std::fprintf(out,
                         "%s\n      {\"text\": %s, \"font\": %d, \"size\": %d, \"style\": %d, "
                         "\"color\": \"%s\"}",
                         i ? "," : "", Quote(run.text).c_str(), run.font, run.size, run.style,
                         Hex6(run.color).c_str());
        }
        std::fprintf(out, "%s]}", slot.runs.empty() ? "" : "\n    ");
    }
    std::fprintf(out, "%s],\n  \"server_menus\": [", headline_slots.empty() ? "" : "\n  ");
    for (size_t m = 0; m < server_menus.size(); ++m) {
        const ServerMenu& menu = server_menus[m];
        // "submenu" is always written as 0; the other fields come from the parsed menu.
        std::fprintf(out,
                     "%s\n    {\"title\": %s, \"param_name\": %s, \"first_id\": %d, "
                     "\"last_id\": %d, \"option_count\": %d, \"exclusive\": %d, \"submenu\": 0, "
                     "\"required\": %d, \"menu_separator\": %d, \"menu_disabled\": %d, "
                     "\"options\": [",
                     m ? "," : "", Quote(menu.title).c_str(), Quote(menu.param_name).c_str(),
                     menu.first_id, menu.last_id, menu.option_count(), menu.exclusive,
                     menu.required, menu.menu_separator, menu.menu_disabled);
        for (size_t i = 0; i < menu.options.size(); ++i) {
            const MenuOption& option = menu.options[i];
            std::fprintf(out,
                         "%s\n      {\"title\": %s, \"param_value\": %s, \"command_id\": %d, "
                         "\"checked\": %d, \"disabled\": %d, \"separator\": %d}",
                         i ? "," : "", Quote(option.title).c_str(),
                         Quote(option.param_value).c_str(), option.command_id, option.checked,
                         option.disabled, option.separator);
        }
        std::fprintf(out, "%s]}", menu.options.empty() ? "" : "\n    ");
    }
    std::fprintf(out, "%s],\n", server_menus.empty() ? "" : "\n  ");
    std::fprintf(out, "  \"notice_url\": %s,\n", Quote(notice_url).c_str());
    std::fprintf(out, "  \"notice_text\": %s,\n", Quote(notice_text).c_str());
    std::fprintf(out, "  \"notice_title\": %s,\n", Quote(notice_title).c_str());
    std::fprintf(out, "  \"announced_version\": \"%s\",\n",
                 VersionString(announced_version).c_str());
    // The last member has no trailing comma, so the object stays valid JSON.
    std::fprintf(out, "  \"new_version_pending\": %d\n}\n", new_version_pending.load());
}

// Exit code 2 marks a usage error, apart from 1 for an unreadable file and 0 for a check that ran.
int Usage() {
    std::fprintf(stderr,
                 "usage: marquella-tool check-document FILE [--json] [--version a.b.c.d]\n");
    return 2;
}

}  // namespace

int CheckDocumentCommand(int argc, char** argv) {
    const char* file = nullptr;
    const char* version = kDefaultVersion;
    bool json = false;
    // A second file name gives the usage message. So does an unknown option, and so does
    // "--version" without a value, since it falls to the option branch. A lone "-" is taken as a
    // file name.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--json")) {
            json = true;
        } else if (!std::strcmp(argv[i], "--version") && i + 1 < argc) {
            version = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return Usage();
        } else if (!file) {
            file = argv[i];
        } else {
            return Usage();
        }
    }
    if (!file) return Usage();

    // Binary mode keeps every byte, so zero bytes and line ends reach the checks as they are in
    // the file.
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    if (!in || !(bytes << in.rdbuf())) {
        // An empty file reads as an empty document; only a file that cannot be opened fails.
        if (!in.is_open()) {
            std::fprintf(stderr, "marquella-tool: cannot read %s\n", file);
            return 1;
        }
    }
    std::string document = bytes.str();
    std::vector<std::string> warnings;
    // The parser reads the document through c_str, which ends at the first zero byte. Cutting the
    // string there makes FindTraps see the same text the parser sees.
    const size_t zero = document.find('\0');
    if (zero != std::string::npos) {
        document.resize(zero);
        warnings.push_back("a zero byte at offset " + std::to_string(zero) +
                           " ends the document there");
    }

    // The store lives in this function and starts empty, so the parse finds no stored settings; it
    // is unset again before returning.
    MemorySettingsStore settings;
    SetSettingsStore(&settings);
    ResetSharedState();
    ResetDocumentState();
    // Own and announced versions both start from --version or the default.
    ParseVersion(version, own_version);
    ParseVersion(version, announced_version);
    elapsed_ms = -1;  // the first request cycle
    ParseKorvaData(document.c_str());

    // Trap warnings follow the zero-byte warning, so output lists them in that order.
    const std::vector<std::string> traps = FindTraps(document);
    warnings.insert(warnings.end(), traps.begin(), traps.end());
    // In JSON mode the warnings go to stderr, so stdout holds nothing but the JSON object.
    if (json) {
        PrintJson(stdout);
        for (const std::string& warning : warnings) {
            std::fprintf(stderr, "warning: %s\n", warning.c_str());
        }
    } else {
        PrintText(stdout, warnings);
    }
    // The global store must not keep pointing at the local store once this function returns.
    // Warnings do not change the exit code.
    SetSettingsStore(nullptr);
    return 0;
}

// Fuzz target for the markup reader and the text clean-ups: checks that the linear element
// walk agrees with ordinal look-ups on any text, and that DecodeText (every flag combination)
// never grows a text, reads out of bounds or loops, and that its shortcuts keep the rules'
// results. Single-threaded; libFuzzer drives it.
//
// Input: byte 0 selects the clean-up flags (bits 0-2) and the element name (bits 3-4: three
// names of the headline document, or the bytes up to the first '\n', at most 16).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "doc/markup.h"
#include "doc/text_decode.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// The CDATA rule as stated, searching from the beginning after every removal; the real one
// takes shortcuts that must not change the result.
std::string LiteralCdata(std::string t) {
    size_t from = 0;
    for (;;) {
        const size_t p = t.find("<![CDATA[", from);
        if (p == std::string::npos) return t;
        const size_t q = t.find("]]>", p + 9);
        if (q == std::string::npos) return t;
        t.erase(q, 3);
        t.erase(p, 9);
        from = 0;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int flags = data[0] & 7;
    const int choice = (data[0] >> 3) & 3;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string name;
    if (choice == 3) {
        const size_t line = rest.find('\n');
        name = rest.substr(0, line == std::string::npos ? 0 : line);
        if (name.size() > 16) name.resize(16);
        if (line != std::string::npos) rest.erase(0, line + 1);
    } else {
        static const char* const kNames[] = {"item", "text", "a"};
        name = kNames[choice];
    }
    name = name.c_str();                    // a name is a C string
    const std::string text = rest.c_str();  // GetElement sees the text up to its first zero

    // The walk must give what GetElement gives for k = 0, 1, 2, ... and stop where it stops.
    // GetElement costs a scan each, so only the first ordinals are compared one by one.
    ElementList list(text, name.c_str());
    std::string_view content;
    int32_t k = 0;
    for (; list.Next(&content); ++k) {
        if (k < 64) {
            int32_t index = k;
            Check(GetElement(text.c_str(), name.c_str(), &index) == content);
            Check(index == k);
        }
        std::string cleaned(content);
        DecodeText(&cleaned, flags & 1, flags & 2, flags & 4);
        Check(cleaned.size() <= content.size());
    }
    if (k <= 64) {
        int32_t index = k;
        Check(GetElement(text.c_str(), name.c_str(), &index).empty());
        Check(index != k);
    }
    Check(CountElements(text, name.c_str()) == k);
    int32_t index = -1 - int32_t(size % 3);
    GetElementInt(text.c_str(), name.c_str(), &index);

    std::string whole = rest;
    DecodeText(&whole, flags & 1, flags & 2, flags & 4);
    Check(whole.size() <= rest.size());

    // Both ways of running the reference passes must agree, as must the two CDATA rules.
    if (flags == 2) {
        std::string by_changes = rest;
        DecodeEntitiesByChanges(&by_changes);
        Check(by_changes == whole);
    } else if (flags == 1) {
        Check(LiteralCdata(rest) == whole);
    }
    return 0;
}

// Field readers over views of a document (see doc/fields.h). Any thread; no shared state.
#include "doc/fields.h"

#include <cstdint>

#include "doc/markup.h"

bool FirstElement(std::string_view text, const char* name, std::string_view* content) {
    ElementList list(text, name);
    if (list.Next(content)) return true;
    *content = std::string_view();
    return false;
}

std::string FirstElementText(std::string_view text, const char* name) {
    std::string_view content;
    FirstElement(text, name, &content);
    return std::string(content);
}

int32_t FirstElementInt(std::string_view text, const char* name) {
    std::string_view content;
    FirstElement(text, name, &content);
    return ReadInt(content);
}

bool FirstElementIsYes(std::string_view text, const char* name) {
    std::string_view content;
    return FirstElement(text, name, &content) && content == "yes";
}

int32_t ReadInt(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > INT64_C(2147483648)) value = INT64_C(2147483648);  // stays above the range
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

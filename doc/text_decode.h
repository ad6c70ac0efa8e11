// Text clean-ups and conversions: CDATA markers, tags, character references, UTF-8 encoding,
// iconv conversion between character sets, colour and version readers. Stateless, any thread.
#pragma once
#include <cstdint>
#include <string>

// Runs, in this order and where the flag is set: StripCdata, StripTags, DecodeEntities.
// The text is rewritten in place and never grows.
void DecodeText(std::string* text, int strip_cdata, int decode_entities, int strip_tags);
void StripCdata(std::string* text);
void StripTags(std::string* text);
void DecodeEntities(std::string* text);

// Writes the UTF-8 bytes of `code_point` at out (room for 4 bytes); returns the position after
// the last byte written, or nullptr above 0x10FFFF.
char* EncodeUtf8(char* out, uint32_t code_point);

// Converts n bytes from charset `from` to `to` with iconv. Returns 1 (out set), -1 (no
// converter), -2 (result did not fit 2n+8 bytes) or the converter's error number. An invalid
// or incomplete input sequence becomes one '?' per byte.
int32_t ConvertCharset(const char* input, size_t n, std::string* out, const char* from,
                       const char* to);

// "RRGGBB" -> COLORREF 0x00BBGGRR (any other form reads as the algorithm reads it).
uint32_t ParseColor(const char* text);
void ParseVersion(const char* text, uint16_t version[4]);
uint64_t VersionValue(const uint16_t version[4]);

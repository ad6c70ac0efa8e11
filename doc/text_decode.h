// Text clean-ups and conversions: CDATA markers, tags, character references, UTF-8 encoding,
// iconv conversion between character sets, colour and version readers. No shared state: any
// thread may call them on text it holds under whatever lock guards that text; every iconv
// converter is opened and closed within one call.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Runs, in this order and where the flag is set: StripCdata, StripTags, DecodeEntities.
// The text is rewritten in place and never grows. A null text is left alone.
void DecodeText(std::string* text, int strip_cdata, int decode_entities, int strip_tags);
// Removes "<![CDATA[" and its "]]>" around each closed section, keeping the section's text;
// an unclosed marker stays.
void StripCdata(std::string* text);
// Removes every '<' ... '>' span; a '<' with no '>' after it stays, as does a lone '>'.
void StripTags(std::string* text);
// Decodes &amp; &quot; &apos; &nbsp; &lt; &gt; and numeric references (decimal, or hexadecimal
// after a lower-case 'x') to Windows-1257, pass after pass until nothing changes, so doubly
// escaped text is decoded fully. A numeric reference that cannot become a byte (no ';', more
// than 15 characters, no digits, 0, above 0x10FFFF) is left as it stands.
void DecodeEntities(std::string* text);
// The same decoding, pass after pass, but each pass after the first looks only near the places
// the one before changed. DecodeEntities goes over to it when a text needs many passes; it is
// declared for the tests that hold both to the same rules.
void DecodeEntitiesByChanges(std::string* text);

// Writes the UTF-8 bytes of `code_point` at out (room for 4 bytes); returns the position after
// the last byte written, or nullptr above 0x10FFFF. Surrogate values are encoded like others.
char* EncodeUtf8(char* out, uint32_t code_point);

// Converts n bytes from charset `from` to `to` with iconv. Returns 1 (out set; its size is the
// length of the result up to its first zero byte), -1 (no converter), -2 (result did not fit
// 2n+8 bytes) or the converter's error number; on anything but 1, out is left untouched.
// An invalid or incomplete input sequence becomes one '?' per byte.
int32_t ConvertCharset(const char* input, size_t n, std::string* out, const char* from,
                       const char* to);

// "RRGGBB" -> COLORREF 0x00BBGGRR (any other form reads as the algorithm reads it).
uint32_t ParseColor(const char* text);
// "a.b.c.d" -> four words (missing parts 0, each word the low 16 bits of its number).
void ParseVersion(const char* text, uint16_t version[4]);
uint64_t VersionValue(const uint16_t version[4]);

// The news server's reply, both ways: decoding a reply to the headline document (the news
// fetch thread, during one exchange) and the server's encoding of a document into the
// "headlines" content (the bundled server and the test vectors). Pure functions apart from
// the "content.txt" dump; no shared state, no lock.
//
// The "headlines" content is base64 text of Blowfish ECB cipher text keyed with the token text
// of the request; the deciphered bytes (inflated first when the reply carries "xml-zlib: yes")
// are a zero-padded text "<headlines>" + document + "</headlines>".
#pragma once
#include <string>

// What a reply without a usable "headlines" content stands for: ten seconds to the next
// request and no headlines.
extern const char kFallbackDocument[];  // "<timeout>10</timeout><found>0</found>"

// Largest inflated size a reply may announce in "xml-size: "; a larger announcement is not
// believed (the buffer would be the announced size) and the reply is taken as not inflatable.
constexpr long kMaxAnnouncedSize = 16L << 20;

// Decodes a whole reply (head and body) into the headline document: the fallback document when
// the first "headlines" content has 10 characters or fewer; that content itself when it holds
// "timeout" or "found"; otherwise base64, Blowfish (key: token_text), inflation when flagged
// and announced, and the inner "headlines" element - an empty text on any failure. When
// debugging, every result but the fallback is dumped to "content.txt".
std::string DecodeNewsReply(const std::string& reply, const std::string& token_text);

// The server's side: the "headlines" content for `document` (base64 in lines of 76 characters
// joined by "\n"), zlib-compressed at the default level before enciphering when `compress`.
// *xml_size receives the value of the "xml-size: " header: the length of the wrapped text.
std::string EncipherHeadlines(const std::string& document, const std::string& token_text,
                              bool compress, long* xml_size);

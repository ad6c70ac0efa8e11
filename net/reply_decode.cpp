// Reply decoding for the news fetch thread and the matching encoder for the server. Every
// buffer is owned by the call; the only shared thing touched is the "content.txt" dump, which
// the log module writes without a lock.
#include "net/reply_decode.h"

#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/log.h"
#include "doc/markup.h"
#include "net/base64.h"
#include "net/blowfish.h"

const char kFallbackDocument[] = "<timeout>10</timeout><found>0</found>";

namespace {

// The decimal after "xml-size: ", when a line feed follows it somewhere; 0 otherwise.
long AnnouncedSize(const char* reply) {
    const char* at = std::strstr(reply, "xml-size: ");
    if (!at) return 0;
    at += std::strlen("xml-size: ");
    const char* lf = std::strchr(at, '\n');
    if (!lf) return 0;
    std::string digits(at, lf);
    errno = 0;
    long size = std::strtol(digits.c_str(), nullptr, 10);
    if (errno == ERANGE) return size < 0 ? 0 : kMaxAnnouncedSize + 1;
    return size;
}

std::string Decipher(const std::string& base64, const std::string& token_text, bool zlib,
                     long size) {
    BlowfishKey key = BlowfishKeyFromText(token_text);
    // Room for every decoded byte plus the round-up to whole cipher blocks, and a zero after
    // the deciphered bytes so that the text ends there.
    std::vector<uint8_t> decoded(base64.size() + 8, 0);
    int n = Base64Decode(base64.c_str(), decoded.data(), base64.size());
    std::vector<uint8_t> plain(base64.size() + 9, 0);
    int m = BlowfishEcbDecrypt(decoded.data(), plain.data(), n, key);

    const char* inner = reinterpret_cast<const char*>(plain.data());
    std::vector<uint8_t> inflated;
    if (zlib && size > 0 && size <= kMaxAnnouncedSize && m > 0) {
        inflated.assign(static_cast<size_t>(size) + 1, 0);
        uLongf capacity = static_cast<uLongf>(size);
        if (uncompress(inflated.data(), &capacity, plain.data(), static_cast<uLong>(m)) == Z_OK)
            inner = reinterpret_cast<const char*>(inflated.data());
    }
    return GetElementAt(inner, "headlines", 0);
}

}  // namespace

std::string DecodeNewsReply(const std::string& reply, const std::string& token_text) {
    const char* text = reply.c_str();
    bool zlib = std::strstr(text, "xml-zlib: yes") != nullptr;
    long size = AnnouncedSize(text);
    std::string content = GetElementAt(text, "headlines", 0);
    if (content.size() <= 10) return kFallbackDocument;

    std::string document;
    if (content.find("timeout") != std::string::npos || content.find("found") != std::string::npos)
        document = content;
    else
        document = Decipher(content, token_text, zlib, size);
    WriteDumpFile("content.txt", document);
    return document;
}

std::string EncipherHeadlines(const std::string& document, const std::string& token_text,
                              bool compress, long* xml_size) {
    std::string wrapped = "<headlines>" + document + "</headlines>";
    if (xml_size) *xml_size = static_cast<long>(wrapped.size());
    std::vector<uint8_t> data;
    if (compress) {
        uLongf length = compressBound(static_cast<uLong>(wrapped.size()));
        data.resize(length);
        if (::compress(data.data(), &length, reinterpret_cast<const Bytef*>(wrapped.data()),
                       static_cast<uLong>(wrapped.size())) != Z_OK)
            return std::string();
        data.resize(length);
    } else {
        data.assign(wrapped.begin(), wrapped.end());
    }
    data.resize((data.size() + 7) / 8 * 8, 0);  // zero padding to whole blocks
    BlowfishKey key = BlowfishKeyFromText(token_text);
    BlowfishEcbEncrypt(data.data(), data.data(), static_cast<int>(data.size()), key);
    return Base64Encode(data.data(), data.size());
}

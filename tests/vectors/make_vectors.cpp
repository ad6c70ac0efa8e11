// Writes pass_tokens.txt and reply_pipeline.txt (the format is in README.md). It uses OpenSSL
// and zlib directly, apart from the code it checks, so the vectors are a second opinion on the
// encoder in net/reply_decode.cpp rather than a copy of it. Build and run from this folder:
//   g++ -std=c++17 -o /tmp/make_vectors make_vectors.cpp -lcrypto -lz && /tmp/make_vectors
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>
#include <openssl/md5.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Lowercase hex, two digits per byte with the high nibble first, so non-ASCII bytes and CR LF
// pairs fit on one line of the vector files.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Returns the 16-byte MD5 digest as 32 lowercase hex characters.
std::string Md5(const std::string& text) {
    unsigned char digest[MD5_DIGEST_LENGTH];
    MD5(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return Hex(std::string(reinterpret_cast<char*>(digest), sizeof digest));
}

std::string Token(const std::string& word, const std::string& sep, const std::string& version,
                  const std::string& uid) {
    return sep + word + sep + version + sep + (uid.size() > 16 ? uid.substr(16) : "") + sep;
}

// Standard base64 with = padding, split into lines of 76 characters joined by a newline, with none
// after the last line.
std::string Base64Lines(const std::string& bytes) {
    static const char a[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string flat;
    size_t i = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (; i + 3 <= bytes.size(); i += 3) {
        unsigned v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        flat += a[v >> 18], flat += a[(v >> 12) & 63], flat += a[(v >> 6) & 63], flat += a[v & 63];
    }
    size_t rest = bytes.size() - i;
    if (rest) {
        // One leftover byte gives two characters and "==", two leftover bytes give three
        // characters and "=".
        unsigned v = p[i] << 16 | (rest == 2 ? p[i + 1] << 8 : 0);
        flat += a[v >> 18], flat += a[(v >> 12) & 63];
        flat += rest == 2 ? a[(v >> 6) & 63] : '=';
        flat += '=';
    }
    std::string lines;
    for (size_t at = 0; at < flat.size(); at += 76) {
        if (at) lines += '\n';
        lines += flat.substr(at, 76);
    }
    return lines;
}

std::string Compress(const std::string& text) {
    // compressBound sizes the buffer for the worst case; compress() then lowers length to what it
    // wrote, and any error aborts the run.
    uLongf length = compressBound(text.size());
    std::string out(length, '\0');
    if (compress(reinterpret_cast<Bytef*>(&out[0]), &length,
                 reinterpret_cast<const Bytef*>(text.data()), text.size()) != Z_OK)
        std::abort();
    out.resize(length);
    return out;
}

std::string Encipher(std::string data, const std::string& token) {
    BF_KEY key;
    BF_set_key(&key, static_cast<int>(token.size()),
               reinterpret_cast<const unsigned char*>(token.data()));
    // Pads with zero bytes to whole 8-byte blocks, so 13 bytes become 16 while 16 stay 16, then
    // enciphers each block in place on its own, keyed with the whole token text.
    data.resize((data.size() + 7) / 8 * 8, '\0');
    for (size_t at = 0; at < data.size(); at += 8)
        BF_ecb_encrypt(reinterpret_cast<const unsigned char*>(&data[at]),
                       reinterpret_cast<unsigned char*>(&data[at]), &key, BF_ENCRYPT);
    return data;
}

// Windows-1257: a-macron E2, n-cedilla F2, s-caron F0, e-macron E7, u-macron FB.
std::string Document(const std::string& filler) {
    // The filler lands inside the first href, so each extra character lengthens the plain document
    // by one byte.
    return "<timeout>60</timeout><found>2</found>"
           "<item><text><content>Zi\xF2" "as: Saeima pie\xE7m bud\xFE" "etu</content>"
           "<color>FF0000</color><bold>yes</bold></text>"
           "<text><content>14:05</content><color>555555</color><size>-1</size></text>"
           "<href>http://127.0.0.1/zinas/1" + filler + "</href></item>"
           "<item><text><content>R\xEEga: j\xFBras v\xE7j\xF0 &amp; saule</content></text>"
           "<href>http://127.0.0.1/zinas/2</href></item>"
           "<meta><menu><title>Zi\xF2u skaits</title><param>onpage_r</param>"
           "<option><title>10</title><value>10</value></option></menu></meta>";
}

// Each case picks compression and whether the length before padding is already a multiple of 8, so
// both the padded and the unpadded path get a vector.
struct Case {
    const char* name;
    bool compress;
    bool multiple_of_8;  // of the enciphered length before padding
};

}  // namespace

int main() {
    const std::string uid = "0123456789abcdeffedcba9876543210";
    FILE* f = std::fopen("pass_tokens.txt", "wb");
    std::fprintf(f, "# Token text -> pass token (Md5Hex of the token text). See README.md.\n");
    // Each later row changes one thing against the first: the version, the uid tail, a
    // 16-character uid or an empty uid (both leaving the tail field empty), or the word and
    // separator.
    struct T { const char *word, *sep, *version, *uid; } tokens[] = {
        {"marqticks", "|~", "1.1.4.1", uid.c_str()},
        {"marqticks", "|~", "1.1.4.2", uid.c_str()},
        {"marqticks", "|~", "1.1.4.1", "00000000000000001111111111111111"},
        {"marqticks", "|~", "1.1.4.1", "0123456789abcdef"},
        {"marqticks", "|~", "1.1.4.1", ""},
        {"otherword", "##", "2.0.0.7", uid.c_str()},
    };
    for (const T& t : tokens) {
        std::string token = Token(t.word, t.sep, t.version, t.uid);
        std::fprintf(f, "\nword=%s\nseparator=%s\nversion=%s\nuid=%s\ntoken=%s\npass=%s\n",
                     t.word, t.sep, t.version, t.uid, token.c_str(), Md5(token).c_str());
    }
    std::fclose(f);

    f = std::fopen("reply_pipeline.txt", "wb");
    std::fprintf(f, "# Document -> reply, through zlib compress() (default level), zero padding "
                    "to 8 bytes,\n# Blowfish ECB keyed with the token text, base64 in lines of "
                    "76. See README.md.\n");
    const Case cases[] = {{"plain-multiple-of-8", false, true},
                          {"plain-not-multiple-of-8", false, false},
                          {"zlib-multiple-of-8", true, true},
                          {"zlib-not-multiple-of-8", true, false}};
    const std::string token = Token("marqticks", "|~", "1.1.4.1", uid);
    for (const Case& c : cases) {
        std::string filler, document, wrapped, data;
        // Grows the filler one character at a time until the length of data, compressed or not,
        // has the case's remainder modulo 8.
        for (;; filler += "x") {
            document = Document(filler);
            wrapped = "<headlines>" + document + "</headlines>";
            data = c.compress ? Compress(wrapped) : wrapped;
            if ((data.size() % 8 == 0) == c.multiple_of_8) break;
        }
        std::string headlines = Base64Lines(Encipher(data, token));
        // Aborts if the base64 text contains the words of the document's first tags, so no vector
        // holds them in its enciphered part.
        if (headlines.find("timeout") != std::string::npos ||
            headlines.find("found") != std::string::npos)
            std::abort();
        // xml-size is the length of the wrapped plain document even when the body carries the
        // compressed form; xml-zlib appears only with compression.
        std::string headers = "xml-size: " + std::to_string(wrapped.size()) + "\r\n";
        if (c.compress) headers += "xml-zlib: yes\r\n";
        std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n" + headers + "\r\n" +
                            "<headlines>" + headlines + "</headlines>";
        // enciphered_length is the data length before zero padding; the enciphered bytes run to
        // the next multiple of 8.
        std::fprintf(f,
                     "\nname=%s\ntoken=%s\ncompress=%s\ndocument_hex=%s\nwrapped_length=%zu\n"
                     "enciphered_length=%zu\nheaders_hex=%s\nheadlines_hex=%s\nreply_hex=%s\n",
                     c.name, token.c_str(), c.compress ? "yes" : "no", Hex(document).c_str(),
                     wrapped.size(), data.size(), Hex(headers).c_str(), Hex(headlines).c_str(),
                     Hex(reply).c_str());
    }
    std::fclose(f);
    return 0;
}

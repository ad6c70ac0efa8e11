// See reply_encoder.h. The steps are those of the exchange's known-answer vectors: wrap,
// zlib compress() at its default level (when asked), zero padding to whole 8-byte blocks,
// Blowfish ECB with the token text as key, base64 in lines of 76 joined by "\n".
#include "server/reply_encoder.h"

#include <zlib.h>

#include <vector>

#include "net/base64.h"

// A zero size is raised to one, so each cache keeps at least the entry just inserted.
ReplyEncoder::ReplyEncoder(size_t key_entries, size_t document_entries)
    : key_entries_(key_entries ? key_entries : 1),
      document_entries_(document_entries ? document_entries : 1) {}

// The lock is released while compressing, so two threads may compress the same document at once.
// emplace then keeps the first entry, and each thread returns its own equal result. A failed
// compression returns null and is not cached.
std::shared_ptr<const std::string> ReplyEncoder::Compressed(const std::string& wrapped) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = documents_.find(wrapped);
        if (it != documents_.end()) return it->second;
    }
    // compressBound gives zlib's worst-case size. compress overwrites length with the bytes
    // actually written, and the resize keeps only those.
    uLongf length = compressBound(static_cast<uLong>(wrapped.size()));
    std::string out(length, '\0');
    if (compress(reinterpret_cast<Bytef*>(&out[0]), &length,
                 reinterpret_cast<const Bytef*>(wrapped.data()),
                 static_cast<uLong>(wrapped.size())) != Z_OK)
        return nullptr;
    out.resize(length);
    auto shared = std::make_shared<const std::string>(std::move(out));
    std::lock_guard<std::mutex> lock(mutex_);
    if (documents_.size() >= document_entries_) documents_.clear();
    documents_.emplace(wrapped, shared);
    return shared;
}

// Same pattern as Compressed: look up, build the schedule outside the lock, then insert, emptying
// the cache first when it is full.
BlowfishKey ReplyEncoder::Key(const std::string& token_text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = keys_.find(token_text);
        if (it != keys_.end()) return it->second;
    }
    BlowfishKey key = BlowfishKeyFromText(token_text);
    std::lock_guard<std::mutex> lock(mutex_);
    if (keys_.size() >= key_entries_) keys_.clear();
    keys_.emplace(token_text, key);
    return key;
}

std::string ReplyEncoder::Encipher(const std::string& document, const std::string& token_text,
                                   bool compress, long* xml_size) {
    std::string wrapped;
    // 23 is the 11 + 12 characters of the two tags.
    wrapped.reserve(document.size() + 23);
    wrapped = "<headlines>";
    wrapped += document;
    wrapped += "</headlines>";
    if (xml_size) *xml_size = static_cast<long>(wrapped.size());
    std::vector<uint8_t> data;
    if (compress) {
        const auto packed = Compressed(wrapped);
        // An empty result signals that compression failed.
        if (!packed) return std::string();
        data.assign(packed->begin(), packed->end());
    } else {
        data.assign(wrapped.begin(), wrapped.end());
    }
    // Rounds up to a multiple of 8 with zero bytes for the 8-byte Blowfish blocks: 13 bytes become
    // 16, 16 stay 16, and 0 stays 0.
    data.resize((data.size() + 7) / 8 * 8, 0);
    const BlowfishKey key = Key(token_text);
    BlowfishEcbEncrypt(data.data(), data.data(), static_cast<int>(data.size()), key);
    return Base64Encode(data.data(), data.size());
}

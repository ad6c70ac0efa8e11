// The enciphered "headlines" content of a news reply, made from the core's codecs (zlib, the
// Blowfish key and block functions, base64) exactly as EncipherHeadlines makes it, with two
// caches a busy server needs: the compressed form of a wrapped document (many installations
// ask for the same selection, so the same document), and the key schedules of the
// installations seen lately (a schedule costs over a thousand block encryptions, and each
// installation asks again every "timeout" seconds with the same token). Any request thread;
// the caches are guarded by the encoder's mutex, held only for look-ups and inserts.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "net/blowfish.h"

class ReplyEncoder {
   public:
    // Entries kept in each cache; a full cache is emptied and starts again.
    explicit ReplyEncoder(size_t key_entries = 4096, size_t document_entries = 64);

    // Same result as EncipherHeadlines (document, token_text, compress, xml_size).
    std::string Encipher(const std::string& document, const std::string& token_text, bool compress,
                         long* xml_size);

   private:
    std::shared_ptr<const std::string> Compressed(const std::string& wrapped);
    BlowfishKey Key(const std::string& token_text);

    const size_t key_entries_, document_entries_;
    std::mutex mutex_;
    std::unordered_map<std::string, BlowfishKey> keys_;
    std::unordered_map<std::string, std::shared_ptr<const std::string>> documents_;
};

// Blowfish ECB through OpenSSL's BF_set_key / BF_ecb_encrypt. OpenSSL 3 marks the low-level
// cipher calls deprecated; the reply format is fixed to plain Blowfish ECB, so they are used
// on purpose and the warning is silenced here only. Any thread; a key is not shared.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "net/blowfish.h"

#include <openssl/blowfish.h>

#include <cstring>

namespace {

int RoundUp8(int length) { return (length + 7) / 8 * 8; }

int EcbRun(const uint8_t* in, uint8_t* out, int length, const BlowfishKey& key, int mode) {
    if (length <= 0 || !key.schedule) return 0;
    int total = RoundUp8(length);
    for (int at = 0; at < total; at += 8) BF_ecb_encrypt(in + at, out + at, key.schedule.get(), mode);
    return total;
}

}  // namespace

BlowfishKey BlowfishKeyFromBytes(const uint8_t* bytes, int length) {
    BlowfishKey key;
    key.schedule = std::make_shared<bf_key_st>();
    // An empty key is not a Blowfish key; OpenSSL would read one byte anyway, so give it the
    // zero byte explicitly rather than whatever lies at the pointer.
    static const uint8_t kZero = 0;
    if (length <= 0) {
        bytes = &kZero;
        length = 1;
    }
    if (length > (BF_ROUNDS + 2) * 4) length = (BF_ROUNDS + 2) * 4;
    BF_set_key(key.schedule.get(), length, bytes);
    return key;
}

BlowfishKey BlowfishKeyFromText(const std::string& text) {
    const char* bytes = text.c_str();
    return BlowfishKeyFromBytes(reinterpret_cast<const uint8_t*>(bytes),
                                static_cast<int>(std::strlen(bytes)));
}

int BlowfishEcbDecrypt(const uint8_t* in, uint8_t* out, int length, const BlowfishKey& key) {
    return EcbRun(in, out, length, key, BF_DECRYPT);
}

int BlowfishEcbEncrypt(const uint8_t* in, uint8_t* out, int length, const BlowfishKey& key) {
    return EcbRun(in, out, length, key, BF_ENCRYPT);
}

// Blowfish in ECB mode over OpenSSL's block cipher: the cipher of the news server's replies,
// keyed with the bytes of the request's token text. A key is made once per exchange and used
// by one thread; the functions themselves keep no state.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

struct bf_key_st;  // OpenSSL's BF_KEY

// A key schedule; empty (no schedule) only when default-constructed.
struct BlowfishKey {
    std::shared_ptr<bf_key_st> schedule;
};

// Schedule from the text's bytes up to its first zero byte (at most 72 are used, as Blowfish
// allows).
BlowfishKey BlowfishKeyFromText(const std::string& text);
// Schedule from raw key bytes (1 to 72).
BlowfishKey BlowfishKeyFromBytes(const uint8_t* bytes, int length);

// Deciphers (length + 7) / 8 blocks of 8 bytes from `in` to `out` and returns the length
// rounded up to a multiple of 8; nothing and 0 when length <= 0. Both buffers must hold the
// rounded length. `in` and `out` may be the same buffer.
int BlowfishEcbDecrypt(const uint8_t* in, uint8_t* out, int length, const BlowfishKey& key);
// The enciphering direction, with the same block rule (the server and the test vectors).
int BlowfishEcbEncrypt(const uint8_t* in, uint8_t* out, int length, const BlowfishKey& key);

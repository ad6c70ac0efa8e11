/*
 * Hashes in one EVP_Digest call and writes each digest byte as two lower-case hexadecimal digits,
 * high nibble first. The digest buffer starts zeroed, so a failed digest call yields 32 zeros.
 */
#include "app/md5hex.h"

#include <openssl/evp.h>

#include <cstdio>

std::string Md5Hex(const void* bytes, size_t length) {
    unsigned char digest[16] = {0};
    unsigned int size = 0;
    EVP_Digest(bytes, length, digest, &size, EVP_md5(), nullptr);
    static const char digits[] = "0123456789abcdef";
    std::string hex(32, '0');
    for (int i = 0; i < 16; ++i) {
        hex[2 * i] = digits[digest[i] >> 4];
        hex[2 * i + 1] = digits[digest[i] & 15];
    }
    return hex;
}

std::string Md5Hex(const std::string& text) { return Md5Hex(text.data(), text.size()); }

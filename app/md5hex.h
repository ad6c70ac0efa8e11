// MD5 digest (RFC 1321) as 32 lower-case hexadecimal digits, in digest order.
#pragma once
#include <cstddef>
#include <string>

std::string Md5Hex(const void* bytes, size_t length);
std::string Md5Hex(const std::string& text);

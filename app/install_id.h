// The installation identifier sent with every news request: generated once, at the first start,
// from the current time and stored as the setting "id". Start-up (main thread) calls these;
// they hold no shared state.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

// The Windows run-time library's rand() as it runs unseeded: x = x * 214013 + 2531011 modulo
// 2^32 from x = 1, each output (x >> 16) & 0x7FFF. glibc's rand() is a different generator, so
// identifiers made on Windows and here could not be told apart otherwise.
class RuntimeRand {
   public:
    int Next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }

   private:
    uint32_t state_ = 1;
};

// The 26 bytes of the run-time library's ctime text of `local` (the local calendar fields):
// "Www Mmm DD hh:mm:ss YYYY\n" and the terminating zero, the day written with two digits as the
// Windows run-time library writes it.
std::string CtimeBytes(const std::tm& local);

// 32 lower-case hexadecimal digits: Md5Hex of the 26 bytes after b[i] = (r(i) * b[i]) mod 255 + 1
// with r(i) the i-th output of an unseeded RuntimeRand. Any other length yields an empty text.
std::string InstallIdFromCtime(const std::string& ctime_bytes);

// The identifier for the given moment, in the local time zone.
std::string GenerateInstallId(std::time_t now);

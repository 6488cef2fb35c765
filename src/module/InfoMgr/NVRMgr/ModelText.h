#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace Corvane {
namespace ModelText {

// Copies at most min(maxChars, N - 1) characters of text into a fixed record
// field and terminates it; the rest of the field is zeroed.
template <size_t N>
inline void Copy(char (&field)[N], const std::string& text, size_t maxChars = N - 1)
{
    size_t n = text.size();
    if (n > maxChars)
        n = maxChars;
    if (n > N - 1)
        n = N - 1;
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), n);
}

// The first n characters of a record field and of text are equal.
inline bool EqualPrefix(const char* field, const std::string& text, size_t n)
{
    return std::strncmp(field, text.c_str(), n) == 0;
}

// Text of a fixed buffer that need not be terminated.
inline std::string FromBytes(const void* bytes, size_t maxChars)
{
    const char* p = static_cast<const char*>(bytes);
    size_t n = 0;
    while (n < maxChars && p[n] != '\0')
        ++n;
    return std::string(p, n);
}

} // namespace ModelText
} // namespace Corvane

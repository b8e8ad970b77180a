// Reading a double the way std::from_chars does (plain decimal, no blanks, no leading '+'), for
// every toolchain the game builds with. The web toolchain's standard library reads only integers
// with from_chars, so there the text goes through strtod, which the browser build runs in the
// "C" locale; callers keep blanks, hex and "inf"/"nan" out beforehand, as strtod would read them.
#pragma once

#include <charconv>
#include <system_error>

#if !defined(__cpp_lib_to_chars) && defined(_LIBCPP_VERSION)
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#endif

namespace sr::compat {

inline std::from_chars_result FromCharsDouble(const char* first, const char* last, double& value) {
#if !defined(__cpp_lib_to_chars) && defined(_LIBCPP_VERSION)
    if (first == last || *first == '+') return {first, std::errc::invalid_argument};
    const std::string copy(first, last);  // strtod needs the text to end in a NUL
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(copy.c_str(), &end);
    const auto read = end - copy.c_str();
    if (read == 0) return {first, std::errc::invalid_argument};
    if (errno == ERANGE) return {first + read, std::errc::result_out_of_range};
    value = parsed;
    return {first + read, std::errc()};
#else
    return std::from_chars(first, last, value, std::chars_format::general);
#endif
}

}  // namespace sr::compat

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

/** Numbers in tuning files, read and written the same way whatever the user's regional settings:
    the decimal point is always ".". */

/** The six white-space bytes of tuning files: space, tab, line feed, vertical tab, form feed and
    carriage return. */
constexpr bool isWhiteSpaceByte (char c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/** A base-10 integer at the start of text: optional leading white space, an optional "+" or "-",
    then digits up to the first other byte. A value beyond the type's range saturates at its
    limit. False, with value untouched, when no digit was read. */
bool readInteger (std::string_view text, std::int32_t& value) noexcept;
bool readInteger (std::string_view text, std::int64_t& value) noexcept;

/** A decimal in the usual floating-point notation (optional sign, digits, ".", optional
    exponent) at the start of text, up to the first byte that does not fit. False, with value
    untouched, when nothing reads. The value read may be infinite or NaN: "inf", "nan", or a
    magnitude beyond what a double holds (too large or too small), which reads as infinite. */
bool readDecimal (std::string_view text, double& value) noexcept;

/** readDecimal of a number that is finite; false for any other text. */
bool readFiniteDecimal (std::string_view text, double& value) noexcept;

/** value in fixed notation with exactly four digits after the point, rounded to nearest. */
std::string fourDecimals (double value);

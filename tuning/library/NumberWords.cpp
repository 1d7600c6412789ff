/*
 * Reads numbers at the start of a text and prints doubles by way of from_chars and to_chars, which
 * take no notice of the locale. Both integer overloads run one template that works in the target
 * type itself, and readFiniteDecimal filters what readDecimal gives. Each reader fills a local and
 * assigns the caller's value just before it returns true.
 */
#include "tuning/library/NumberWords.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace
{
template <typename Integer>
bool readSaturated (std::string_view text, Integer& value) noexcept
{
    size_t i = 0;

    while (i < text.size() && isWhiteSpaceByte (text[i]))
        ++i;

    const bool negative = i < text.size() && text[i] == '-';

    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;

    const auto digitsStart = i;
    Integer result = 0;

    // The limit is tested before multiplying, so the signed type never overflows. In 32 bits,
    // 214748364 then "7" gives 2147483647; then "8" it exceeds (max - 8) / 10 = 214748363 and
    // saturates, and stays saturated on further digits.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        const auto digit = (Integer) (text[i] - '0');

        // Accumulated towards the sign's limit, so that the most negative value is reachable.
        if (negative)
            result = result < (std::numeric_limits<Integer>::min() + digit) / 10 ? std::numeric_limits<Integer>::min()
                                                                                   : result * 10 - digit;
        else
            result = result > (std::numeric_limits<Integer>::max() - digit) / 10 ? std::numeric_limits<Integer>::max()
                                                                                   : result * 10 + digit;
    }

    if (i == digitsStart)
        return false;

    value = result;
    return true;
}
}

bool readInteger (std::string_view text, std::int32_t& value) noexcept
{
    return readSaturated (text, value);
}

bool readInteger (std::string_view text, std::int64_t& value) noexcept
{
    return readSaturated (text, value);
}

bool readDecimal (std::string_view text, double& value) noexcept
{
    // from_chars takes no "+" of its own; a second sign after it is no number.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix (1);

    double result = 0.0;
    // Unlike readInteger, from_chars skips no leading white space, so " 1.5" reads as nothing.
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), result);

    if (error == std::errc::result_out_of_range)
        result = std::numeric_limits<double>::infinity();
    else if (error != std::errc())
        return false;

    value = result;
    return true;
}

bool readFiniteDecimal (std::string_view text, double& value) noexcept
{
    double result = 0.0;

    if (! readDecimal (text, result) || ! std::isfinite (result))
        return false;

    value = result;
    return true;
}

std::string fourDecimals (double value)
{
    // Room for the 309 integer digits of the largest double.
    char buffer[400];
    // Sign, 309 digits, point and four decimals come to 315 characters. to_chars writes no
    // terminator, hence the string is built up to end.
    const auto [end, error] = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed, 4);
    return error == std::errc() ? std::string (buffer, end) : std::string {};
}

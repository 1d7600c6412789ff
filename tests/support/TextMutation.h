#pragma once

#include <iterator>
#include <random>
#include <string>

namespace plaxels::test
{
/** One to four random edits of a settings file's text: a byte changed, an edge text inserted, a
    run of bytes erased, or a quoted value replaced by an edge text. */
template <size_t numEdges>
std::string mutateText (std::string text, std::mt19937& random, const char* const (&edgeTexts)[numEdges])
{
    const auto pick = [&random] (size_t n) { return n == 0 ? (size_t) 0 : (size_t) (random() % n); };

    for (auto mutations = 1 + pick (4); mutations > 0; --mutations)
    {
        switch (pick (4))
        {
            case 0:
                if (! text.empty())
                    text[pick (text.size())] = (char) random();
                break;

            case 1:
                text.insert (pick (text.size() + 1), edgeTexts[pick (numEdges)]);
                break;

            case 2:
                if (! text.empty())
                {
                    const auto from = pick (text.size());
                    text.erase (from, 1 + pick (16));
                }
                break;

            default:
            {
                const auto quote = text.find ('"', pick (text.size() + 1));
                const auto end = quote == std::string::npos ? quote : text.find ('"', quote + 1);

                if (end != std::string::npos)
                    text.replace (quote + 1, end - quote - 1, edgeTexts[pick (numEdges)]);
                break;
            }
        }
    }

    return text;
}
}

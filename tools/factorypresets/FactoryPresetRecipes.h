#pragma once

#include "processor/document/PatternModel.h"

#include <array>

namespace factorypresets
{
/** One shipped preset: its name, its folder (null at the top level) and how its document is
    composed, through the document's own setters, starting from a fresh document. */
struct Recipe
{
    const char* name;
    const char* folder;
    void (*compose) (Korvane::PatternModel&);
};

static constexpr int numRecipes = 6;

/** The factory presets in their install order. */
const std::array<Recipe, numRecipes>& recipes();
}

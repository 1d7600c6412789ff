#pragma once

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace plaxels::test
{
/** Sets environment variables for its lifetime and then unsets them (the tests start with none
    of the program's switches set). */
class ScopedEnvironment
{
public:
    ScopedEnvironment (std::initializer_list<std::pair<const char*, const char*>> variables)
    {
        for (const auto& [name, value] : variables)
        {
            ::setenv (name, value, 1);
            names.emplace_back (name);
        }
    }

    ~ScopedEnvironment()
    {
        for (const auto& name : names)
            ::unsetenv (name.c_str());
    }

    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

private:
    std::vector<std::string> names;
};
}

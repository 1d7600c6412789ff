#pragma once

#include <juce_core/juce_core.h>

#include <sys/stat.h>
#include <unistd.h>

namespace plaxels::test
{
/** False where the tests run as root, whom no file mode stops. */
inline bool fileModesBind()
{
    return ::geteuid() != 0;
}

/** Gives a file or folder another mode while it lives and its old one back afterwards, so that
    the test's clean-up can delete it. */
class ScopedFileMode
{
public:
    ScopedFileMode (const juce::File& f, mode_t mode) : file (f)
    {
        struct stat info {};
        changed = ::stat (file.getFullPathName().toRawUTF8(), &info) == 0
               && ::chmod (file.getFullPathName().toRawUTF8(), mode) == 0;
        oldMode = info.st_mode & 07777;
    }

    ~ScopedFileMode()
    {
        if (changed)
            ::chmod (file.getFullPathName().toRawUTF8(), oldMode);
    }

    bool applied() const noexcept { return changed; }

private:
    juce::File file;
    mode_t oldMode = 0;
    bool changed = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedFileMode)
};
}

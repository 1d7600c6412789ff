/*
 * Tells a path's file type through stat, which does not open the file.
 */
#include "platform/RegularFile.h"

#include <sys/stat.h>

namespace core
{
bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    return file.getFullPathName().isNotEmpty() && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}
}

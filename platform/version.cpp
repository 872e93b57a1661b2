// The version compiled into the program.
#include "platform/version.h"

namespace platform {

QString fileVersion()
{
#ifdef NORVANE_VERSION_TEXT
    return QStringLiteral(NORVANE_VERSION_TEXT);
#else
    return {};
#endif
}

}  // namespace platform

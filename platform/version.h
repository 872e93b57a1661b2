// The program's own version text, in place of the executable's version resource.
#pragma once

#include <QString>

namespace platform {

// The file version compiled into the program ("2.02" etc.); empty when unknown.
QString fileVersion();

}  // namespace platform

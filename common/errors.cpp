// Error types shared by all modules.
#include "common/errors.h"

namespace common {

QString errorText(const std::exception& e)
{
    if (auto* err = dynamic_cast<const Error*>(&e))
        return err->text();
    return QString::fromLocal8Bit(e.what());
}

}  // namespace common

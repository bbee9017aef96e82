#pragma once
// Error of the reporting layer (a file that cannot be written or read, a
// printer that cannot start): `message()` is ready to show a user.

#include "data/error.h"

namespace reporting {

class ReportError : public data::Error {
public:
    using data::Error::Error;
};

} // namespace reporting

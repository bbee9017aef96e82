#pragma once
// Error raised by the data-access layer and the database engines: the
// database's own message (for example "ORA-01017: ..."), ready to show a user.

#include "error.h"

namespace data {

class DbError : public Error {
public:
    using Error::Error;
};

} // namespace data

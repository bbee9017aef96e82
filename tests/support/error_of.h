#pragma once
// The message of the error a call throws, for tests that check what a user
// would read.

#include "data/db_error.h"

#include <QString>

namespace test_support {

// The message of the database error `f` throws, or an empty text when it
// throws none.
template <typename F>
QString errorOf(F f)
{
    try {
        f();
    } catch (const data::DbError &e) {
        return e.message();
    }
    return QString();
}

} // namespace test_support

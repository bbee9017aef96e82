#pragma once
// The message of the error a call throws, for tests that check what a user
// would read.

#include "data/db_error.h"

#include <QString>

namespace test_support {

// The message of the error of kind `E` (a database error unless named) that
// `f` throws, or an empty text when it throws none. An error of another kind
// is not caught, so the test fails on it.
template <typename E = data::DbError, typename F>
QString errorOf(F f)
{
    try {
        f();
    } catch (const E &e) {
        return e.message();
    }
    return QString();
}

} // namespace test_support

#pragma once
// While an object of this class lives, the calling thread reads and writes
// numbers with the C library in the "C" convention, whatever the process
// locale (a host or QApplication may have set the user's): libraries that
// write files with printf must store "0.5", never "0,5". Part of data/.

#include <locale.h>

namespace data {

class ScopedCNumericLocale {
public:
    ScopedCNumericLocale();
    ~ScopedCNumericLocale();
    ScopedCNumericLocale(const ScopedCNumericLocale &) = delete;
    ScopedCNumericLocale &operator=(const ScopedCNumericLocale &) = delete;

private:
    locale_t m_locale = locale_t(nullptr);
    locale_t m_previous = locale_t(nullptr);
};

} // namespace data

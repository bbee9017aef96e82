#include "c_numeric_locale.h"

#include <new>

namespace data {

ScopedCNumericLocale::ScopedCNumericLocale()
{
    // The thread keeps the rest of its locale (texts, character types); only
    // the numbers change.
    locale_t base = duplocale(LC_GLOBAL_LOCALE);
    if (!base) throw std::bad_alloc();
    m_locale = newlocale(LC_NUMERIC_MASK, "C", base);
    if (!m_locale) {
        freelocale(base);
        throw std::bad_alloc();
    }
    m_previous = uselocale(m_locale);
}

ScopedCNumericLocale::~ScopedCNumericLocale()
{
    uselocale(m_previous);
    freelocale(m_locale);
}

} // namespace data

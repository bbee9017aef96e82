/*
 * Stores the values that a statement's named parameters will be bound to, each with a data type
 * that outlives a NULL value. The setters mark a parameter as bound, and the collection finds
 * parameters by a linear search in which the first match wins.
 */
#include "params.h"

#include "db_error.h"

namespace data {

namespace {

FieldType typeOfValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QString: return ftString;
    case QMetaType::Int:
    case QMetaType::UInt: return ftInteger;
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return ftLargeint;
    case QMetaType::Double:
    case QMetaType::Float: return ftFloat;
    case QMetaType::QDate: return ftDate;
    case QMetaType::QDateTime: return ftDateTime;
    case QMetaType::QByteArray: return ftBlob;
    // A boolean has no type of its own here and is classed as a small integer.
    case QMetaType::Bool: return ftSmallint;
    default: return ftUnknown;
    }
}

} // namespace

void Param::setValue(const QVariant &v)
{
    // A known type stays: an integer given to an ftString parameter leaves it ftString.
    if (m_type == ftUnknown) m_type = typeOfValue(v);
    m_value = v;
    m_bound = true;
}

void Param::setAsFloat(double v) { m_type = ftFloat; m_value = v; m_bound = true; }
void Param::setAsInteger(qint64 v) { m_type = ftInteger; m_value = v; m_bound = true; }
void Param::setAsSmallInt(int v) { m_type = ftSmallint; m_value = v; m_bound = true; }
void Param::setAsString(const QString &v) { m_type = ftString; m_value = v; m_bound = true; }

void Param::setAsDate(const QDate &d)
{
    m_type = ftDate;
    // An invalid date becomes NULL but the type is still set, so the NULL can be bound as a date.
    m_value = d.isValid() ? QVariant(naiveDateTime(d)) : QVariant();
    m_bound = true;
}

void Param::setAsDateTime(const QDateTime &dt)
{
    m_type = ftDateTime;
    m_value = dt.isValid() ? QVariant(toNaive(dt)) : QVariant();
    m_bound = true;
}

void Param::clear(FieldType type)
{
    // With ftUnknown the earlier type is kept.
    if (type != ftUnknown) m_type = type;
    m_value = QVariant();
    m_bound = true;
}

// Duplicates are not checked. The reference may dangle after the next add(), which can move the
// items.
Param &Params::add(const QString &name, FieldType type)
{
    m_items.append(Param(name, type));
    return m_items.last();
}

Param *Params::findParam(const QString &name)
{
    for (Param &p : m_items)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

const Param *Params::findParam(const QString &name) const
{
    return const_cast<Params *>(this)->findParam(name);
}

Param &Params::paramByName(const QString &name)
{
    if (Param *p = findParam(name)) return *p;
    throw DbError(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

} // namespace data

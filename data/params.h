#pragma once
// Named statement parameters: a collection whose names match without regard to
// case, each with a data type and a value (an invalid QVariant is NULL).

#include "field_types.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace data {

enum class ParamDirection { Input, Output, InputOutput };

class Param {
public:
    Param() = default;
    explicit Param(const QString &name, FieldType type = ftUnknown) : m_name(name), m_type(type) {}

    const QString &name() const { return m_name; }
    void setName(const QString &n) { m_name = n; }
    FieldType dataType() const { return m_type; }
    void setDataType(FieldType t) { m_type = t; }
    ParamDirection direction() const { return m_direction; }
    void setDirection(ParamDirection d) { m_direction = d; }

    const QVariant &value() const { return m_value; }
    bool isNull() const { return !m_value.isValid() || m_value.isNull(); }
    // True once a value (NULL included) was given through one of the setters.
    bool isBound() const { return m_bound; }

    void setValue(const QVariant &v);  // keeps the data type, or takes it from the value
    void setAsFloat(double v);
    void setAsInteger(qint64 v);
    void setAsSmallInt(int v);
    void setAsString(const QString &v);
    void setAsDate(const QDate &d);          // a date without time
    void setAsDateTime(const QDateTime &dt); // naive date-time
    void clear(FieldType type = ftUnknown);  // NULL, optionally of the given type

private:
    QString m_name;
    FieldType m_type = ftUnknown;
    ParamDirection m_direction = ParamDirection::Input;
    QVariant m_value;
    bool m_bound = false;
};

class Params {
public:
    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    Param &operator[](int i) { return m_items[i]; }
    const Param &operator[](int i) const { return m_items[i]; }
    Param &add(const QString &name, FieldType type = ftUnknown);
    void clear() { m_items.clear(); }
    // First parameter of that name, or nullptr.
    Param *findParam(const QString &name);
    const Param *findParam(const QString &name) const;
    // First parameter of that name; throws DbError when there is none.
    Param &paramByName(const QString &name);
    QList<Param>::iterator begin() { return m_items.begin(); }
    QList<Param>::iterator end() { return m_items.end(); }
    QList<Param>::const_iterator begin() const { return m_items.begin(); }
    QList<Param>::const_iterator end() const { return m_items.end(); }

private:
    QList<Param> m_items;
};

} // namespace data

#pragma once
// Display formats of the reporting layer: numbers by float-format strings
// ("#,0.00;-#,0.00", "0.00 %", "#,0.##;-#,0.##") and field values as a report
// prints them, with the module-wide separators and short date format.

#include "data/field_types.h"

#include <QString>
#include <QVariant>

namespace reporting {

// Formats `value` by a float-format string:
// - up to three sections separated by ";": positive;negative;zero. With one
//   section a negative value gets a leading "-"; an empty negative or zero
//   section falls back to the first. A value that rounds to zero under its
//   section's decimals counts as zero (no sign, zero section when there is one);
// - "0" is a digit that always prints, "#" a digit that prints when significant;
// - the first "." is the decimal point; a "," in the integer part asks for
//   thousands grouping; both print with data::formatSettings() separators;
// - any other character, and text quoted with ' or ", is copied as it stands
//   ("%" does not scale the number);
// - rounding is half away from zero on the decimal value (1.005 -> 1.01).
// An empty format gives the shortest general text of the value.
QString formatFloat(const QString &format, double value);

// Text of a field value as a report prints it: NULL is empty; numbers by
// `displayFormat` (formatFloat) or, without one, in plain general notation;
// dates by `displayFormat` in the module's date notation or, without one, in
// the short date format; text as it stands.
QString formatFieldValue(const QVariant &value, data::FieldType type, const QString &displayFormat);

} // namespace reporting

// The readings of numbers a user types or the database hands over as text:
// the module's number reader, the number box's tolerant reader and the check
// of what is typed or pasted into it, the embedded engine's decimal reader,
// the short-date reader and the search dialog's comparison value.
//
// Input: one byte choosing the decimals (number box) and the rounding scale
// (engine), then the text.

#include "fuzz_support.h"

#include "components/search_statement.h"
#include "data/field_types.h"
#include "data/format_settings.h"
#include "embedded_db/oracle_number.h"
#include "framework/NumEdit.h"

#include <QApplication>
#include <QValidator>

#include <cmath>

namespace {

TNumEdit *box = nullptr;

void checkDecimal(const QString &text, int scale)
{
    using embedded_db::OracleDecimal;
    OracleDecimal d;
    if (!OracleDecimal::fromText(text, &d)) return;
    // The engine's text of a number reads back as the same number.
    const QString shown = embedded_db::oracleNumberText(d);
    OracleDecimal again;
    if (!OracleDecimal::fromText(shown, &again) || embedded_db::oracleNumberText(again) != shown)
        fuzz::broken("a number's text does not read back");
    qint64 whole = 0;
    (void)d.toInt64(&whole);
    (void)d.toDouble();
    (void)embedded_db::oracleNumberText(d.rounded(scale));
    (void)embedded_db::oracleNumberText(d.truncated(scale));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initQt<QApplication>();
    box = new TNumEdit;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 512) return 0;
    const uint8_t choice = data[0];
    const QString text = QString::fromUtf8(fuzz::bytesOf(data + 1, size - 1));

    bool ok = false;
    const double v = data::strToFloat(text, &ok);
    if (ok && !std::isfinite(v)) fuzz::broken("a number read as not finite");
    (void)TNumEdit::parseValue(text);
    checkDecimal(text, int(int8_t(choice)) / 2);
    (void)data::parseShortDate(text);
    (void)components::comparisonValue(text, data::ftFloat);
    (void)components::comparisonValue(text, data::ftInteger);

    box->setDecimals(choice % 8);
    QString typed = text;
    int pos = int(choice) % (int(typed.size()) + 1);
    if (box->validator()->validate(typed, pos) == QValidator::Acceptable) {
        if (pos < 0 || pos > typed.size()) fuzz::broken("the cursor left the text");
        box->setText(typed);
        (void)box->Value();
        (void)box->formattedText();
    }
    return 0;
}

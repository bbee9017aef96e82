/*
 * Filters typing and checks taxpayer numbers for a data-bound edit, as its Tlumora options ask.
 * Key presses are narrowed to digits and one decimal separator before the base edit sees them. On
 * leaving, DoExit() runs the CPF or CNPJ check, then the base step that stores the text.
 */
#include "lmDBEdit.h"

#include "data/error.h"
#include "data/format_settings.h"
#include "framework/key_chars.h"
#include "framework/ui_services.h"

#include <QKeyEvent>

#include <optional>
#include <stdexcept>

namespace {

// Only 0 to 9: QChar::isDigit() also accepts digits of other scripts, for which subtracting '0'
// gives no digit value.
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The digits of `text` when every other character is one of `punctuation`;
// nullopt when some character is neither.
std::optional<QVector<int>> digitsOf(const QString &text, QStringView punctuation)
{
    QVector<int> digits;
    for (QChar c : text) {
        if (isAsciiDigit(c)) digits << c.unicode() - '0';
        else if (!punctuation.contains(c)) return std::nullopt;
    }
    return digits;
}

// Sum of the leading digits, each times its weight.
int weightedSum(const QVector<int> &digits, std::initializer_list<int> weights)
{
    // There must be at least as many digits as weights; the callers check the length first.
    int sum = 0, i = 0;
    for (int w : weights) sum += digits[i++] * w;
    return sum;
}

} // namespace

Tlumora::Tlumora(QObject *AOwner) : QObject(AOwner), FAOwner(AOwner)
{
    setObjectName(QStringLiteral("LumoraOptions"));
}

bool Tlumora::ValidaCPF(const QString &Value)
{
    const auto d = digitsOf(Value, u" -.");
    if (!d) return false;
    if (d->isEmpty()) return true;
    if (d->size() != 11) return false;
    const QVector<int> &n = *d;
    // A remainder of 10 counts as 0. For 123.456.789-09 the sum is 285, 285 % 11 is 10, so the
    // first digit is 0; the second sum is 240 + 9 * 0, and 240 % 11 gives 9.
    const int first = weightedSum(n, {1, 2, 3, 4, 5, 6, 7, 8, 9}) % 11 % 10;
    const int second = (weightedSum(n, {0, 1, 2, 3, 4, 5, 6, 7, 8}) + 9 * first) % 11 % 10;
    return n[9] == first && n[10] == second;
}

bool Tlumora::ValidaCNPJ(const QString &Value)
{
    const auto d = digitsOf(Value, u" -./");
    if (!d) return false;
    if (d->isEmpty()) return true;
    if (d->size() != 14) return false;
    const QVector<int> &n = *d;
    // For 11.222.333/0001-81 the first sum is 96, and 96 % 11 gives 8. The second takes that 8 in
    // as its thirteenth digit: 166 % 11 gives 1.
    const int first = weightedSum(n, {6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9}) % 11 % 10;
    const int second = weightedSum(n, {5, 6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9}) % 11 % 10;
    return n[12] == first && n[13] == second;
}

void Tlumora::Assign(const QObject *Source)
{
    if (auto *other = qobject_cast<const Tlumora *>(Source)) {
        FTipo = other->FTipo;
        FNumerico = other->FNumerico;
        return;
    }
    const QString from = Source ? QString::fromLatin1(Source->metaObject()->className()) : QStringLiteral("nil");
    throw data::InputError(
        QStringLiteral("Não é possível atribuir %1 a %2").arg(from, QString::fromLatin1(metaObject()->className())));
}

TlmDBEdit::TlmDBEdit(QWidget *parent) : TDBEdit(parent), FLumora(new Tlumora(this)) {}

void TlmDBEdit::keyPressEvent(QKeyEvent *e)
{
    const QChar typed = framework::typedChar(e);
    if (!FLumora->Number() || typed.isNull()) {
        TDBEdit::keyPressEvent(e);
        return;
    }
    // Accepted even when refused below, so a rejected character does not travel on to the parent
    // widget.
    e->accept();
    const QChar sep = data::formatSettings().decimalSeparator;
    QChar k = typed;
    const bool allowed = k == framework::kCharBackspace || k == framework::kCharEnter || k == u',' || k == u'.'
                         || isAsciiDigit(k);
    if (!allowed) return;
    // Comma and point both stand for the decimal separator: with ',' set, a typed '.' enters ','.
    if (k == u',' || k == u'.') k = sep;
    if (k == sep && text().contains(sep)) return;
    if (k == typed) {
        TDBEdit::keyPressEvent(e);
    } else {
        QKeyEvent changed = framework::keyEventFor(k);
        TDBEdit::keyPressEvent(&changed);
    }
}

void TlmDBEdit::DoExit()
{
    const bool validate = FLumora->Validate();
    const QString t = text();
    QString warning;
    if (FLumora->Types() == Tlumora::Cnpj && validate && !Tlumora::ValidaCNPJ(t))
        warning = QStringLiteral("O CNPJ Informado é Inválido !");
    else if (FLumora->Types() == Tlumora::Cpf && validate && !Tlumora::ValidaCPF(t))
        warning = QStringLiteral("O CPF Informado é Inválido !");
    if (!warning.isEmpty()) {
        framework::showMessage(warning, framework::MessageIcon::Warning);
        selectAll();
        setFocus(Qt::OtherFocusReason);
    }
    // The check warns; it does not block: the text still goes into the field.
    TDBEdit::DoExit();
}

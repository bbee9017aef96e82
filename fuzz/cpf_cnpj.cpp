// The CPF and CNPJ checks of the suite's data-bound edit. Besides not failing,
// the answer must not depend on the separators the rule allows (blanks, "-"
// and ".", and "/" for a CNPJ): "123.456.789-09" is checked as "12345678909".

#include "fuzz_support.h"

#include "components/lmDBEdit.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initQt();
    return 0;
}

namespace {

QString without(QString text, const QString &separators)
{
    for (QChar c : separators) text.remove(c);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 256) return 0;
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    if (Tlumora::ValidaCPF(text) != Tlumora::ValidaCPF(without(text, QStringLiteral(" -."))))
        fuzz::broken("the CPF check depends on its separators");
    if (Tlumora::ValidaCNPJ(text) != Tlumora::ValidaCNPJ(without(text, QStringLiteral(" -./"))))
        fuzz::broken("the CNPJ check depends on its separators");
    return 0;
}

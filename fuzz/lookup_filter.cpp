// The local filter of the lookup dialog: the text typed, under each search
// operator, becomes a data set's filter that always parses and keeps the row
// whose value is the text itself (for the operators that include it).
//
// Input: one byte choosing the operator, then the text typed (UTF-8).

#include "fuzz_support.h"

#include "components/search_statement.h"
#include "data/dataset.h"
#include "data/db_error.h"

namespace {

// The lookup's rows in memory: the text itself and another.
class Rows : public data::DataSet {
public:
    explicit Rows(QString typed) : m_typed(std::move(typed)) {}

protected:
    void doOpen() override
    {
        setFieldDefs({{QStringLiteral("NOME"), data::ftString}});
        appendRow({m_typed});
        appendRow({QStringLiteral("outro")});
    }

private:
    QString m_typed;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 4096) return 0;
    const QStringList &ops = components::operatorTexts();
    const QString op = ops[data[0] % ops.size()];
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString typed = text.trimmed();
    if (typed.isEmpty()) return 0;

    Rows rows(typed);
    rows.open();
    rows.setFilterText(QStringLiteral("NOME ") + components::literalComparison(op, text));
    try {
        rows.setFiltered(true);
    } catch (const data::DbError &) {
        fuzz::broken("the filter of a typed text does not parse");
    }
    bool found = false;
    for (int r = 0; r < rows.recordCount(); ++r) found = found || rows.value(r, 0).toString() == typed;
    const bool included = op != u"<" && op != u">" && op != u"<>";
    if (found != included) fuzz::broken(included ? "the row of the text itself is not found" : "the row of the text itself is found");
    return 0;
}

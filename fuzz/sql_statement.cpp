// Statements through the data layer's lexer (parameters, positional binding)
// and the embedded engine's parser, typing pass and rewriter (Oracle SQL to
// SQLite). A statement the engine cannot run must be refused with a DbError.

#include "fuzz_support.h"

#include "data/db_error.h"
#include "data/sql_lexer.h"
#include "embedded_db/statement_rewriter.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384) return 0;  // the longest statement of the report is under 10 kB
    const QString sql = QString::fromUtf8(fuzz::bytesOf(data, size));

    // The tokens tile the text: the rewriter gives back what it does not change.
    int at = 0;
    for (const data::Token &t : data::tokenize(sql)) {
        if (t.begin != at || t.length <= 0 || t.text != sql.mid(t.begin, t.length)) fuzz::broken("tokens do not tile the text");
        at += t.length;
    }
    if (at != sql.size()) fuzz::broken("tokens do not cover the text");
    (void)data::parameterNames(sql);
    (void)data::toPositional(sql);

    try {
        (void)embedded_db::rewriteStatement(sql);
    } catch (const data::DbError &) {
    }
    return 0;
}

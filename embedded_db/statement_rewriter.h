#pragma once
// The token-level rewriter of the embedded engine: turns an Oracle statement
// into the SQLite statement that gives the same result on the stand-in. It
// works on the parser's syntax tree, so string literals, quoted identifiers,
// comments and bind markers come out as they went in.

#include "result_typing.h"

#include <QString>

namespace embedded_db {

// What changes:
//   BEGIN pkg.proc(:x); ...; END;      -> SELECT ORA_PKG_..._PROC(:x), ...
//   SET ROLE r IDENTIFIED BY p         -> SELECT ORA_SET_ROLE('R', 'p')
//   ALTER SESSION SET TIME_ZONE = 'z'  -> SELECT ORA_SET_TIME_ZONE('z')
//   SYSDATE, USER, SESSIONTIMEZONE     -> ORA_SYSDATE(), ORA_USER(), ORA_SESSIONTIMEZONE()
//   ATRIO.PKG_ATRIO.GET_EMPRESA        -> ORA_PKG_ATRIO_GET_EMPRESA()  (server routines)
//   ROWNUM = 0                         -> 0 = 1   (any other ROWNUM is refused)
//   a || b || c                        -> ORA_CONCAT(a, b, c)  (Oracle's NULL rule and
//                                         precedence; dates as the session's date text)
//   a / b                              -> a / ORA_DIVISOR(b)   (real division, error on zero)
//   DECODE(e, s1, r1, ..., d)          -> CASE WHEN (e) IS (s1) THEN (r1) ... ELSE (d) END
//   NVL(a, b)                          -> COALESCE(a, b)
//   CAST(x AS DATE)                    -> TO_DATE(x)   (other CASTs are refused)
//   TO_CHAR(date[, f])                 -> ORA_TO_CHAR_DATE(date[, f])
//   ''                                 -> NULL
//   DATE 'yyyy-mm-dd'                  -> 'yyyy-mm-dd 00:00:00'
//   ORDER BY x [DESC]                  -> ORDER BY x NULLS LAST [DESC NULLS FIRST]
//   MINUS, UNIQUE, ^=                  -> EXCEPT, DISTINCT, <>
//   select item without alias, or with an unquoted one -> AS "ORACLE NAME" (upper case)
// Throws data::DbError with an Oracle-like message for a statement it cannot
// run faithfully ((+) joins, CONNECT BY, date arithmetic, other ROWNUM uses...).
QString rewriteStatement(const QString &oracleSql);

} // namespace embedded_db

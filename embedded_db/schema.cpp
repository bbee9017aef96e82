/*
 * Describes the suite's tables once, as data, and derives from that both the SQL that creates each
 * schema file and the lookup of a table by name. The list is built on first use and then only
 * read. The server's own user, role and company tables stand outside it, as literal SQL. A file
 * has to be attached under its schema name before its DDL runs, since the statements carry that
 * name. No CREATE here tolerates an existing object, so the statements suit new files only.
 */
#include "schema.h"

#include <sqlite3.h>

namespace embedded_db {

namespace {

// Codes and ids are NUMBER(8), which the connection's mapping rules read as
// 32-bit integers; money NUMBER(14,2); rates NUMBER(7,4); useful life in years
// NUMBER(5,2); flags NUMBER(1). One list of every table, kept whole so that
// it reads as the schema does.
std::vector<TableDef> makeTables()
{
    // ColumnDef keeps bare pointers to these texts. They outlive the function because they are
    // string literals; a type text built at run time would dangle.
    const char *id = "NUMBER(8)";
    const char *money = "NUMBER(14,2)";
    const char *rate = "NUMBER(7,4)";
    const char *flag = "NUMBER(1)";
    const char *date = "DATE";
    // Empty braces in fourth place mean no primary key, in fifth place no index. The tables may
    // stand in any order, as no foreign keys are declared, but the order of a table's indexes
    // decides their numbers.
    return {
        {"main", "DUAL", {{"DUMMY", "VARCHAR2(1)"}}, {}, {}},

        {"ATRIO_FIS", "EMPRESA",
         {{"CODIGO_EMPRESA", id}, {"RAZAO_SOCIAL", "VARCHAR2(100)"}, {"LOGOTIPO", "BLOB"}},
         {"CODIGO_EMPRESA"}, {}},
        {"ATRIO_FIS", "CATEGORIA",
         {{"ID_CATEGORIA", id}, {"DESCRICAO", "VARCHAR2(60)"}, {"CALCULAR_DEPRECIACAO", flag}, {"TERCEIRO", flag}},
         {"ID_CATEGORIA"}, {}},
        {"ATRIO_FIS", "MARCA_BEM",
         {{"ID_MARCA_BEM", id}, {"CODIGO_MARCA_BEM", id}, {"DESCRICAO", "VARCHAR2(60)"}},
         {"ID_MARCA_BEM"}, {}},
        {"ATRIO_FIS", "MODELO_BEM",
         {{"ID_MODELO_BEM", id}, {"CODIGO_MODELO_BEM", id}, {"DESCRICAO", "VARCHAR2(60)"}},
         {"ID_MODELO_BEM"}, {}},
        {"ATRIO_FIS", "LOCAL", {{"ID_LOCAL", id}, {"DESCRICAO", "VARCHAR2(60)"}}, {"ID_LOCAL"}, {}},
        {"ATRIO_FIS", "TIPO_BAIXA_BEM", {{"ID_TIPO_BAIXA_BEM", id}, {"DESCRICAO", "VARCHAR2(60)"}},
         {"ID_TIPO_BAIXA_BEM"}, {}},
        {"ATRIO_FIS", "BEM",
         {{"ID_BEM", id},
          {"CODIGO_BEM", id},
          {"DESCRICAO", "VARCHAR2(100)"},
          {"CODIGO_EMPRESA", id},
          {"ID_CATEGORIA", id},
          {"ID_MARCA_BEM", id},
          {"ID_MODELO_BEM", id},
          {"NUMERO_SERIE", "VARCHAR2(30)"},
          {"CODIGO_OBJETO_CUSTO", id},
          {"ID_LOCAL", id},
          {"VALOR_MERCADO", money},
          {"DATA_AQUISICAO", date},
          {"DATA_ATIVACAO", date},
          {"DEPRECIADO", flag},
          {"DATA_DEPRECIADO", date},
          {"CODIGO_FORNECEDOR", id},
          {"NUMERO_NOTA", id},
          {"SEQUENCIAL_ITEM_ENTRADA", id},
          {"VALOR_AQUISICAO", money},
          {"VALOR_BASE_DEPRECIACAO", money},
          {"VIDA_UTIL", "NUMBER(5,2)"},
          {"TAXA_DEPRECIACAO", rate},
          {"VALOR_DEPRECIACAO_ACUMULADA", money},
          {"DATA_BAIXA", date},
          {"NUMERO_PLACA_REGISTRO", "VARCHAR2(20)"},
          {"ID_TIPO_BAIXA_BEM", id},
          {"ID_ITEM_NOTA_DEVOLUCAO", id}},
         {"ID_BEM"},
         {{"CODIGO_EMPRESA", "ID_CATEGORIA"}, {"ID_CATEGORIA"}, {"ID_ITEM_NOTA_DEVOLUCAO"}}},
        {"ATRIO_FIS", "CONTA_CORRENTE_DEPRECIACAO",
         {{"ID_BEM", id}, {"DATA_REFERENCIA", date}, {"VALOR", money}, {"ID_BEM_REAVALIACAO", id}},
         {},
         {{"ID_BEM", "DATA_REFERENCIA"}}},
        {"ATRIO_FIS", "BEM_REAVALIACAO",
         {{"ID_BEM_REAVALIACAO", id},
          {"ID_BEM", id},
          {"DATA_REAVALIACAO", date},
          {"VALOR_REAVALIACAO", money},
          {"VALOR_DEPRECIACAO_REAVALIACAO", money},
          {"VALOR_DEPRECIACAO_ACUMULADA", money},
          {"TAXA_DEPRECIACAO_BEM", rate},
          {"TAXA_DEPRECIACAO_BEM_NOVO", rate}},
         {"ID_BEM_REAVALIACAO"},
         {{"ID_BEM"}}},
        {"ATRIO_FIS", "BEM_AGREGADO",
         {{"ID_BEM", id}, {"ID_AGREGADO", id}, {"DATA_ATIVACAO", date}, {"VALOR_BASE_DEPRECIACAO", money}},
         {"ID_BEM", "ID_AGREGADO"},
         {}},
        {"ATRIO_FIS", "PARAMETRO_PATRIMONIO", {{"CODIGO_EMPRESA", id}, {"CONSIDERA_DEPRECIACAO_ACUM", flag}},
         {"CODIGO_EMPRESA"}, {}},

        {"ATRIO_GER", "OBJETO_CUSTO", {{"CODIGO_OBJETO_CUSTO", id}, {"DESCRICAO", "VARCHAR2(60)"}},
         {"CODIGO_OBJETO_CUSTO"}, {}},

        {"ATRIO_MAT", "FORNECEDOR", {{"CODIGO_FORNECEDOR", id}, {"RAZAO_SOCIAL", "VARCHAR2(100)"}},
         {"CODIGO_FORNECEDOR"}, {}},
        {"ATRIO_MAT", "NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", id}, {"NOTA_ENTRADA", id}},
         {"SEQUENCIAL_NOTA_ENTRADA"}, {}},
        {"ATRIO_MAT", "ITEM_ENTRADA", {{"SEQUENCIAL_ITEM_ENTRADA", id}, {"SEQUENCIAL_NOTA_ENTRADA", id}},
         {"SEQUENCIAL_ITEM_ENTRADA"}, {}},
        {"ATRIO_MAT", "NOTA_SAIDA",
         {{"SEQUENCIAL_NOTA_SAIDA", id}, {"NOTA_SAIDA", id}, {"VALOR_TOTAL", money}, {"SITUACAO", "VARCHAR2(1)"}},
         {"SEQUENCIAL_NOTA_SAIDA"}, {}},
        {"ATRIO_MAT", "ITEM_NOTA_SERVICO", {{"ID_BEM", id}, {"SEQUENCIAL_NOTA_SAIDA", id}}, {}, {{"ID_BEM"}}},
        {"ATRIO_MAT", "NOTA_DEVOLUCAO", {{"ID_NOTA_DEVOLUCAO", id}, {"SEQUENCIAL_NOTA_SAIDA", id}},
         {"ID_NOTA_DEVOLUCAO"}, {}},
        {"ATRIO_MAT", "ENTRADA_NOTA_DEVOLUCAO", {{"ID_ENTRADA_NOTA_DEVOLUCAO", id}, {"ID_NOTA_DEVOLUCAO", id}},
         {"ID_ENTRADA_NOTA_DEVOLUCAO"}, {}},
        {"ATRIO_MAT", "ITEM_NOTA_DEVOLUCAO", {{"ID_ITEM_NOTA_DEVOLUCAO", id}, {"ID_ENTRADA_NOTA_DEVOLUCAO", id}},
         {"ID_ITEM_NOTA_DEVOLUCAO"}, {}},
    };
}

} // namespace

const char *const kUsersTable = "DB_USERS";
const char *const kRolesTable = "DB_ROLES";
const char *const kUserCompaniesTable = "USER_COMPANIES";

// DUAL must exist before its row goes in, and that single row makes a SELECT from DUAL give one
// result. NAME is compared case-sensitively while logon and setRole look it up in upper case, so
// users and roles have to be stored in upper case.
QStringList serverDdl()
{
    return {
        QStringLiteral("CREATE TABLE main.DUAL (DUMMY VARCHAR2(1))"),
        QStringLiteral("INSERT INTO main.DUAL (DUMMY) VALUES ('X')"),
        QStringLiteral("CREATE TABLE main.%1 (NAME TEXT PRIMARY KEY, SALT BLOB NOT NULL, HASH BLOB NOT NULL, "
                       "ITERATIONS INTEGER NOT NULL)").arg(QLatin1String(kUsersTable)),
        QStringLiteral("CREATE TABLE main.%1 (NAME TEXT PRIMARY KEY, SALT BLOB NOT NULL, HASH BLOB NOT NULL, "
                       "ITERATIONS INTEGER NOT NULL)").arg(QLatin1String(kRolesTable)),
        QStringLiteral("CREATE TABLE main.%1 (USER_NAME TEXT NOT NULL, CODIGO_EMPRESA INTEGER NOT NULL, "
                       "PRIMARY KEY (USER_NAME, CODIGO_EMPRESA))").arg(QLatin1String(kUserCompaniesTable)),
    };
}

// This list also decides which databases the session's authorizer puts under the role rule. ATRIO
// has no entry in suiteTables, so schemaDdl returns an empty list for it.
const QStringList &schemaNames()
{
    static const QStringList names{QStringLiteral("ATRIO"), QStringLiteral("ATRIO_FIS"), QStringLiteral("ATRIO_GER"),
                                   QStringLiteral("ATRIO_MAT")};
    return names;
}

// The schema name is pasted in as an identifier, so it has to be a plain name like those of
// schemaNames. The session authorizer refuses ATTACH, so this must run before it is installed or
// while m_internal is above zero.
int attachSchemaFile(sqlite3 *db, const QString &file, const QString &schema)
{
    // The file is a bound value: a name with quotes or spaces is no SQL.
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = QStringLiteral("ATTACH DATABASE ? AS %1").arg(schema).toUtf8();
    const QByteArray f = file.toUtf8();
    int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, f.constData(), int(f.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(stmt);
    }
    sqlite3_finalize(stmt);
    // A successful ATTACH yields no row and ends with SQLITE_DONE. When prepare fails, its code
    // passes through, and finalize accepts the null statement.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

const std::vector<TableDef> &suiteTables()
{
    // Built once and never changed, so the pointers findTable hands out stay valid.
    static const std::vector<TableDef> tables = makeTables();
    return tables;
}

const TableDef *findTable(const QString &schema, const QString &name)
{
    for (const TableDef &t : suiteTables()) {
        // Without a schema only the entries of main are considered: DUAL is found, but BEM needs
        // ATRIO_FIS. DB_USERS and the other server tables are not in the list and give nullptr.
        const bool schemaMatches = schema.isEmpty() ? qstrcmp(t.schema, "main") == 0
                                                    : schema.compare(QLatin1String(t.schema), Qt::CaseInsensitive) == 0;
        if (schemaMatches && name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) return &t;
    }
    return nullptr;
}

QStringList schemaDdl(const QString &schema)
{
    QStringList ddl;
    for (const TableDef &t : suiteTables()) {
        if (schema.compare(QLatin1String(t.schema), Qt::CaseInsensitive) != 0) continue;
        const QString table = QLatin1String(t.name);
        const QString qualified = schema + u'.' + table;
        QStringList cols, textCols;
        for (const ColumnDef &c : t.columns) {
            cols << QStringLiteral("%1 %2").arg(QLatin1String(c.name), QLatin1String(c.type));
            // The test is on the type's prefix, so a new text column gets the triggers below only
            // if its type is written as VARCHAR2.
            if (QByteArray(c.type).startsWith("VARCHAR2")) textCols << QLatin1String(c.name);
        }
        // A table constraint, because a key may span columns, as in BEM_AGREGADO: PRIMARY KEY
        // (ID_BEM, ID_AGREGADO).
        if (!t.primaryKey.isEmpty()) cols << QStringLiteral("PRIMARY KEY (%1)").arg(t.primaryKey.join(u", "));
        ddl << QStringLiteral("CREATE TABLE %1 (%2)").arg(qualified, cols.join(u", "));
        // Numbering restarts for each table, and the schema goes on the index name, not on the
        // table: CREATE INDEX ATRIO_FIS.IX_BEM_1 ON BEM (CODIGO_EMPRESA, ID_CATEGORIA).
        int n = 0;
        for (const QStringList &ix : t.indexes)
            ddl << QStringLiteral("CREATE INDEX %1.IX_%2_%3 ON %2 (%4)").arg(schema, table).arg(++n).arg(ix.join(u", "));
        // Oracle stores an empty text as NULL; these triggers keep that rule for
        // rows written with plain SQL, so '' never reaches the statements.
        if (!textCols.isEmpty()) {
            // NULLIF leaves other texts as they are, so one UPDATE can set every text column. The
            // WHEN test spares rows without an empty text a second write and also ends the chain:
            // after the UPDATE no text column equals '' any more.
            QStringList when, set;
            for (const QString &c : textCols) {
                when << QStringLiteral("NEW.%1 = ''").arg(c);
                set << QStringLiteral("%1 = NULLIF(%1, '')").arg(c);
            }
            for (const char *event : {"INSERT", "UPDATE"}) {
                // For LOCAL the insert trigger is TR_LOCAL_EMPTY_INSERT, with WHEN NEW.DESCRICAO =
                // '' and SET DESCRICAO = NULLIF(DESCRICAO, ''). SQLite allows no schema prefix on
                // the table updated inside a trigger. Finding the row by rowid also serves tables
                // without a key, but would fail on one made WITHOUT ROWID.
                ddl << QStringLiteral("CREATE TRIGGER %1.TR_%2_EMPTY_%3 AFTER %3 ON %2 WHEN %4 BEGIN "
                                      "UPDATE %2 SET %5 WHERE rowid = NEW.rowid; END")
                           .arg(schema, table, QLatin1String(event), when.join(u" OR "), set.join(u", "));
            }
        }
    }
    return ddl;
}

} // namespace embedded_db

/*
 * Turns the command line of a report run without a window into a checked BatchOptions, or into one
 * Portuguese message saying why it cannot. Arguments are first split into a table of option
 * values, from which later steps take the connection and outputs, then the report choices, then
 * the dates. Each step returns an empty string on success, and the first message ends the chain.
 * The order matters, since the date step looks at the format chosen before it. Parsing also
 * touches the outside world: it may read the password from a file or from the environment.
 */
#include "batch_options.h"

#include "reports/asset_list/asset_list_movement.h"

#include <QFile>
#include <QMap>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

using asset_list::Formato;
using asset_list::Opcao;
using asset_list::Tipo;

// Tests for '0' to '9' by code unit, so digits of other scripts fail. Empty text is refused
// explicitly, because the loop alone would accept it.
bool allAsciiDigits(QStringView text)
{
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// Digits only: no sign, blank or exponent that a number reader would take.
bool parseCode(const QString &text, int &out)
{
    bool ok = false;
    // When the text is not all digits, `ok` stays false, so the one test below covers both bad
    // characters and overflow. "007" gives 7, while "2147483648" does not fit an int and is
    // refused with `out` left as it was.
    const int v = allAsciiDigits(text) ? text.toInt(&ok) : 0;
    if (!ok) return false;
    out = v;
    return true;
}

} // namespace

// Takes the text before the first newline, or the whole buffer if there is none, and drops
// carriage returns at its end: "abc\r\n" gives "abc". Blanks are kept, as they may belong to the
// password. The caller's buffer is overwritten with zeros, so it cannot be used again afterwards.
QString passwordLine(QByteArray &line)
{
    qsizetype end = line.indexOf('\n');
    if (end < 0) end = line.size();
    while (end > 0 && line[end - 1] == '\r') --end;
    // The conversion makes its own copy, so it has to come before the buffer is zeroed.
    QString password = QString::fromUtf8(line.constData(), end);
    line.fill('\0');
    return password;
}

// Failure is told through `cause` and not through the result: an empty file returns an empty
// password and leaves `cause` untouched. Callers must therefore pass in an empty `cause` and test
// that.
QString readPasswordFile(const QByteArray &path, QString *cause)
{
    // O_CLOEXEC keeps the descriptor from being inherited by a program started through exec.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // On POSIX systems a folder can be opened read-only without error, so the file type is checked
    // as well.
    if (fd < 0 || ::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int error = fd < 0 ? errno : EISDIR;
        if (fd >= 0) ::close(fd);
        *cause = error == ENOENT    ? QStringLiteral("o arquivo não existe")
                 : error == EISDIR  ? QStringLiteral("o caminho indica uma pasta, não um arquivo")
                 : error == EACCES  ? QStringLiteral("sem permissão para ler o arquivo")
                 : error == ENOTDIR ? QStringLiteral("uma parte do caminho não é uma pasta")
                                    : QStringLiteral("erro %1 do sistema").arg(error);
        return QString();
    }
    // Only the first line is read, into a buffer cleared once the password is taken.
    QByteArray line(4096, '\0');
    qsizetype size = 0;
    // A read may return fewer bytes than asked, for instance from a pipe, so the loop appends at
    // `size` until end of file, a newline or a full buffer. A call interrupted by a signal is
    // simply repeated.
    for (ssize_t n; size < line.size() && (n = ::read(fd, line.data() + size, size_t(line.size() - size))) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *cause = errno == EISDIR ? QStringLiteral("o caminho indica uma pasta, não um arquivo")
                                     : QStringLiteral("falha na leitura do arquivo");
            ::close(fd);
            line.fill('\0');
            return QString();
        }
        size += n;
        if (line.left(size).contains('\n')) break;
    }
    ::close(fd);
    // Cuts off the unread zero bytes. Without this, a password with no newline after it would end
    // in a run of NUL characters.
    line.truncate(size);
    // A full buffer without a newline may hold just part of the line, so it is refused instead of
    // yielding a shortened password. A file of 4095 bytes with no newline still passes.
    if (!line.contains('\n') && size == 4096) {
        line.fill('\0');
        *cause = QStringLiteral("a primeira linha é longa demais para uma senha");
        return QString();
    }
    return passwordLine(line);
}

// Accepts exactly dd/mm/aaaa with two, two and four digits, so "1/3/2024" is refused. Every
// failure comes back as an invalid QDate, which callers detect with isValid().
QDate parseBatchDate(const QString &text)
{
    if (text.size() != 10 || text[2] != u'/' || text[5] != u'/') return QDate();
    const QStringView v(text);
    if (!allAsciiDigits(v.mid(0, 2)) || !allAsciiDigits(v.mid(3, 2)) || !allAsciiDigits(v.mid(6, 4))) return QDate();
    const int year = v.mid(6, 4).toInt();
    if (year < 1) return QDate();
    // QDate takes year, month, day, the reverse of the text. It also checks the calendar:
    // "31/02/2024" passes the digit tests but gives an invalid date.
    return QDate(year, v.mid(3, 2).toInt(), v.mid(0, 2).toInt());
}

// The defaults stated here for --opcao, --tipo and --formato repeat the fallback strings in
// takeChoices, so the two must be changed together.
QString batchHelpText()
{
    return QStringLiteral(
        "Uso: relacao-bens --server BANCO --user USUARIO [opções] (--csv ARQUIVO | --csv-planilha ARQUIVO | --pdf ARQUIVO |\n"
        "       --xlsx ARQUIVO)\n"
        "\n"
        "Gera a Relação de Bens sem janela.\n"
        "\n"
        "Conexão:\n"
        "  --server BANCO           banco de dados: sqlite:PASTA (banco embutido) ou o nome de serviço Oracle\n"
        "  --user USUARIO           usuário do banco\n"
        "  --password-file ARQUIVO  arquivo cuja primeira linha é a senha\n"
        "                           (sem esta opção a senha vem da variável de ambiente ATRIO_PASSWORD)\n"
        "\n"
        "Escolhas do relatório:\n"
        "  --empresa N              código da empresa; 0 = todas (padrão: 0)\n"
        "  --categoria N            categoria; 0 = todas (padrão)\n"
        "  --objeto-custo N         objeto de custo; 0 = todos (padrão)\n"
        "  --opcao OPCAO            todos (padrão), ativos, adquiridos ou baixados\n"
        "  --data-base DATA         data base da opção ativos (dd/mm/aaaa; padrão: a data do servidor;\n"
        "                           vazia: sem data base)\n"
        "  --de DATA, --ate DATA    período das opções adquiridos e baixados (dd/mm/aaaa; padrão: a data do servidor)\n"
        "                           e da movimentação (padrão: de 1º de janeiro do ano do servidor até a sua data)\n"
        "  --tipo-baixa N           tipo de baixa da opção baixados; 0 = todos (padrão)\n"
        "  --tipo TIPO              proprio (padrão), terceiros ou todos\n"
        "  --formato FORMATO        analitico (padrão), sintetico ou movimentacao (a movimentação do imobilizado\n"
        "                           por categoria entre --de e --ate; sem --opcao)\n"
        "  --agregados              imprime os agregados (formato sintético)\n"
        "\n"
        "Saída:\n"
        "  --csv ARQUIVO            grava as linhas da consulta em CSV para programas (RFC 4180: UTF-8,\n"
        "                           separador vírgula, ponto decimal, datas aaaa-mm-dd; na movimentação, a\n"
        "                           categoria e os seus doze valores)\n"
        "  --csv-planilha ARQUIVO   as mesmas linhas em CSV para planilhas em português (UTF-8 com BOM,\n"
        "                           separador ponto e vírgula, vírgula decimal, datas dd/mm/aaaa,\n"
        "                           os títulos das colunas do relatório)\n"
        "  --pdf ARQUIVO            grava o relatório em PDF\n"
        "  --xlsx ARQUIVO           grava o relatório em planilha XLSX, com os totais em fórmulas\n"
        "  --help                   mostra esta ajuda\n"
        "\n"
        "relacao-bens --arquivo ARQUIVO mostra as páginas de um arquivo de relatório (.raf, salvo na\n"
        "visualização) na janela de visualização.\n"
        "\n"
        "Códigos de saída: 0 sucesso; 1 erro do banco ou de gravação; 2 opções inválidas.\n");
}

// Encodes each argument as a file name and hands over to the byte version, so that there is a
// single parser.
ParseResult parseBatchOptions(const QStringList &args)
{
    QList<QByteArray> bytes;
    for (const QString &a : args) bytes << QFile::encodeName(a);
    return parseBatchOptions(bytes);
}

namespace {

// The options' values as given: as text, and as bytes for file names.
struct OptionValues {
    // Both maps are keyed by the option name with its dashes and are filled together, so they hold
    // the same keys.
    QMap<QString, QString> text;
    QMap<QString, QByteArray> raw;
    // Gives an empty string for an absent option too; where absent and empty differ,
    // `text.contains` must be asked.
    QString value(const char *name) const { return text.value(QString::fromLatin1(name)); }
};

// The command line into `v` (and the flags into `o`); a Portuguese message
// when it cannot be read.
QString readOptionValues(const QList<QByteArray> &args, BatchOptions &o, OptionValues &v)
{
    // An option that takes a value must be listed here, or it is reported as unknown before any
    // later step sees it.
    static const QStringList withValue = {
        QStringLiteral("--server"), QStringLiteral("--user"), QStringLiteral("--password-file"),
        QStringLiteral("--empresa"), QStringLiteral("--categoria"), QStringLiteral("--objeto-custo"),
        QStringLiteral("--opcao"), QStringLiteral("--data-base"), QStringLiteral("--de"), QStringLiteral("--ate"),
        QStringLiteral("--tipo-baixa"), QStringLiteral("--tipo"), QStringLiteral("--formato"),
        QStringLiteral("--csv"), QStringLiteral("--csv-planilha"), QStringLiteral("--pdf"), QStringLiteral("--xlsx")};
    for (int i = 0; i < args.size(); ++i) {
        QByteArray arg = args[i];
        QByteArray value;
        bool hasInlineValue = false;
        // The split is at the first '=', so "--csv=a=b" gives the name "--csv" and the value
        // "a=b". The inline form also allows a value that begins with "--".
        const qsizetype eq = arg.indexOf('=');
        if (arg.startsWith("--") && eq > 0) {
            value = arg.mid(eq + 1);
            arg = arg.left(eq);
            hasInlineValue = true;
        }
        const QString name = QFile::decodeName(arg);
        // Help ends the reading at once, so later arguments are not looked at. An error in an
        // earlier argument has already returned by then.
        if (name == u"--help" || name == u"-h") {
            o.help = true;
            return QString();
        }
        if (name == u"--agregados") {
            o.choices.imprimirAgregado = true;
            continue;
        }
        // Tested ahead of the unknown-option check to give advice on where the password belongs.
        // The message does not echo what was typed.
        if (name == u"--password")
            return QStringLiteral("A senha não é aceita na linha de comando: use a variável ATRIO_PASSWORD ou --password-file.");
        if (!withValue.contains(name)) return QStringLiteral("Opção desconhecida: %1").arg(QFile::decodeName(args[i]));
        if (!hasInlineValue) {
            // A following option means the value was left out ("--empresa --csv x"):
            // taking it as the value would silently drop that option.
            // A negative number ("--empresa -1") is a value, told wrong by its option.
            if (i + 1 >= args.size() || (args[i + 1].startsWith("--") || args[i + 1] == "-h"))
                return QStringLiteral("A opção %1 precisa de um valor.").arg(name);
            // Advancing `i` consumes the value, so the loop does not read it as an option next.
            value = args[++i];
        }
        if (v.text.contains(name)) return QStringLiteral("A opção %1 foi informada mais de uma vez.").arg(name);
        v.text.insert(name, QFile::decodeName(value));
        v.raw.insert(name, value);
    }
    return QString();
}

// The database, the user, the outputs and the password.
QString takeConnection(const OptionValues &v, BatchOptions &o)
{
    o.server = v.value("--server");
    // The prefix is matched in any letter case, and 7 is its length: "SQLite:/dados" gives the
    // folder "/dados". The folder is cut from the raw bytes so that its name is not altered by
    // decoding, while `server` keeps the full text.
    if (v.raw.value(QStringLiteral("--server")).toLower().startsWith("sqlite:"))
        o.databaseFolder = v.raw.value(QStringLiteral("--server")).mid(7);
    o.user = v.value("--user");
    if (o.server.isEmpty()) return QStringLiteral("Informe o banco de dados com --server.");
    if (o.user.isEmpty()) return QStringLiteral("Informe o usuário com --user.");
    // Several outputs may be asked for in one run. They are stored in the order of this list, not
    // in that of the command line.
    for (const QString &option :
         {QStringLiteral("--csv"), QStringLiteral("--csv-planilha"), QStringLiteral("--pdf"), QStringLiteral("--xlsx")}) {
        if (!v.raw.contains(option)) continue;
        // Reached by "--csv=" or by an empty argument, which count as given when the line is read.
        if (v.raw.value(option).isEmpty()) return QStringLiteral("A opção %1 precisa de um valor.").arg(option);
        o.outputs << OutputTarget{option, v.raw.value(option)};
    }
    if (o.outputs.isEmpty()) return QStringLiteral("Informe a saída com --csv, --csv-planilha, --pdf ou --xlsx.");

    // A password file takes precedence: once the option is present, the environment variable is
    // not consulted.
    if (!v.raw.contains(QStringLiteral("--password-file"))) {
        o.password = qEnvironmentVariable("ATRIO_PASSWORD");
        return QString();
    }
    o.passwordFile = v.raw.value(QStringLiteral("--password-file"));
    QString cause;
    o.password = readPasswordFile(o.passwordFile, &cause);
    // The cause decides, not the password, because an empty password is also what an empty first
    // line yields.
    if (!cause.isEmpty())
        return QStringLiteral("Não foi possível ler o arquivo de senha %1: %2.").arg(displayPath(o.passwordFile), cause);
    return QString();
}

// The codes, the option, the ownership and the format.
QString takeChoices(const OptionValues &v, asset_list::Choices &c)
{
    // `out` refers straight into `c`, so parseCode stores each number in its field. An option that
    // was not given leaves the field's existing value alone.
    const struct {
        const char *option;
        int &out;
        const char *what;
    } codes[] = {{"--empresa", c.empresa, "empresa"},
                 {"--categoria", c.categoria, "categoria"},
                 {"--objeto-custo", c.objetoCusto, "objeto de custo"},
                 {"--tipo-baixa", c.tipoBaixa, "tipo de baixa"}};
    for (const auto &code : codes)
        if (v.text.contains(QString::fromLatin1(code.option)) && !parseCode(v.value(code.option), code.out))
            return QStringLiteral("Código de %1 inválido: %2").arg(QString::fromUtf8(code.what), v.value(code.option));

    const QMap<QString, Opcao> opcoes = {{QStringLiteral("todos"), Opcao::Todos}, {QStringLiteral("ativos"), Opcao::Ativos},
                                         {QStringLiteral("adquiridos"), Opcao::Adquiridos}, {QStringLiteral("baixados"), Opcao::Baixados}};
    // Lower-casing lets "ATIVOS" match; an absent option falls back to the default word and goes
    // through the same lookup. The type and the format below work alike.
    const QString opcao = v.text.value(QStringLiteral("--opcao"), QStringLiteral("todos")).toLower();
    if (!opcoes.contains(opcao)) return QStringLiteral("Opção inválida para --opcao: %1 (use todos, ativos, adquiridos ou baixados)").arg(opcao);
    c.opcao = opcoes.value(opcao);

    const QMap<QString, Tipo> tipos = {{QStringLiteral("proprio"), Tipo::Proprio}, {QStringLiteral("terceiros"), Tipo::Terceiros},
                                       {QStringLiteral("todos"), Tipo::Todos}};
    const QString tipo = v.text.value(QStringLiteral("--tipo"), QStringLiteral("proprio")).toLower();
    if (!tipos.contains(tipo)) return QStringLiteral("Tipo inválido para --tipo: %1 (use proprio, terceiros ou todos)").arg(tipo);
    c.tipo = tipos.value(tipo);

    const QMap<QString, Formato> formatos = {{QStringLiteral("analitico"), Formato::Analitico},
                                             {QStringLiteral("sintetico"), Formato::Sintetico},
                                             {QStringLiteral("movimentacao"), Formato::Movimentacao}};
    const QString formato = v.text.value(QStringLiteral("--formato"), QStringLiteral("analitico")).toLower();
    if (!formatos.contains(formato)) return QStringLiteral("Formato inválido: %1 (use analitico, sintetico ou movimentacao)").arg(formato);
    c.formato = formatos.value(formato);
    return QString();
}

// The base date and the period ("--de", "--ate"), which serves the option and the movement.
QString takeDates(const OptionValues &v, BatchOptions &o)
{
    asset_list::Choices &c = o.choices;
    // Returns false just for a date that was given and is wrong. An absent option succeeds with
    // `given` false and `out` untouched. With `allowEmpty`, blank text succeeds as an invalid date
    // with `given` true, which is how "no base date" is told apart from "not specified".
    const auto date = [&](const char *opt, QDate &out, bool &given, bool allowEmpty) -> bool {
        given = v.text.contains(QString::fromLatin1(opt));
        if (!given) return true;
        const QString text = v.value(opt);
        if (text.trimmed().isEmpty() && allowEmpty) {
            out = QDate();
            return true;
        }
        out = parseBatchDate(text);
        return out.isValid();
    };
    const auto invalid = [&](const char *opt) {
        return QStringLiteral("Data inválida para %1: %2 (use dd/mm/aaaa)").arg(QString::fromLatin1(opt), v.value(opt));
    };
    if (!date("--data-base", c.dataBase, o.dataBaseGiven, true)) return invalid("--data-base");
    QDate de, ate;
    if (!date("--de", de, o.deGiven, false)) return invalid("--de");
    if (!date("--ate", ate, o.ateGiven, false)) return invalid("--ate");
    // One pair of options feeds three periods, whichever option or format was chosen. An end that
    // was not given is stored as an invalid date, so `deGiven` and `ateGiven` tell whether it can
    // be used.
    c.aquisicaoInicial = c.baixaInicial = c.movimentoInicial = de;
    c.aquisicaoFinal = c.baixaFinal = c.movimentoFinal = ate;
    // The period can be judged here just when both ends were typed; a missing end is still an
    // invalid date at this point. The message, if there is one, becomes this step's result.
    if (c.formato == Formato::Movimentacao && o.deGiven && o.ateGiven) return asset_list::movementPeriodError(c);
    return QString();
}

} // namespace

// Yields either options with an empty message or no options with a message.
ParseResult parseBatchOptions(const QList<QByteArray> &args)
{
    BatchOptions o;
    OptionValues v;
    QString error = readOptionValues(args, o, v);
    // Help succeeds without a server, user or output, so the options returned here are otherwise
    // unchecked and `help` must be looked at first.
    if (o.help) return {o, QString()};
    // Each step runs only if those before it succeeded, so the user sees one error at a time. The
    // password file is read in this step, before the choices and dates are checked.
    if (error.isEmpty()) error = takeConnection(v, o);
    if (error.isEmpty()) error = takeChoices(v, o.choices);
    if (error.isEmpty()) error = takeDates(v, o);
    if (!error.isEmpty()) return {std::nullopt, error};
    return {o, QString()};
}

} // namespace cli

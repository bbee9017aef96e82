/*
 * Reads argv from left to right into an Options value, then judges the options against each other
 * once all are known, so their order on the command line does not matter to those checks. The
 * first thing refused leaves as a UsageError, which main prints before exiting with 2, ahead of
 * loading the module. File names are only stored here; main opens the files afterwards.
 */
#include "host_options.h"

#include <limits>
#include <utility>

namespace host {

namespace {

// A code or count as relacao-bens takes it: digits only (no sign, blank,
// exponent or "nan" that a number reader would take), within an int.
std::optional<int> wholeNumber(const QString &text)
{
    // Ten characters is the length of 2147483647, the largest int, and keeps the conversion below
    // far from overflow. Leading zeros count too: "00000000012" is refused. Empty text must be
    // refused here, as the loop would find nothing wrong with it.
    if (text.isEmpty() || text.size() > 10) return std::nullopt;
    // The range is compared directly because QChar::isDigit would also take the digits of other
    // scripts.
    for (QChar c : text)
        if (c < u'0' || c > u'9') return std::nullopt;
    const qint64 v = text.toLongLong();
    // Ten digits can still be too many for an int: 9999999999 fits the qint64 and is refused here,
    // while 2147483647 passes.
    if (v > std::numeric_limits<int>::max()) return std::nullopt;
    return int(v);
}

} // namespace

// Written to stdout byte for byte, with no conversion to the locale. It restates the rules of
// parseOptions and checkCombination and the exit codes of main, so a change there needs one here.
const char kHelp[] =
    "Uso: atrio-host [opções]\n"
    "\n"
    "Carrega o módulo librelacaobens.so, conecta-o ao banco de dados e abre o\n"
    "diálogo \"Relação de Bens\".\n"
    "\n"
    "Conexão (um arquivo, ou as opções --server, --user e --empresa):\n"
    "  --conexao ARQUIVO        texto de conexão em linhas NOME=VALOR (SERVER NAME,\n"
    "                           USER NAME, PASSWORD, DEFAULT COMPANY)\n"
    "  --server BANCO           banco de dados: sqlite:PASTA para o banco embutido,\n"
    "                           ou o nome de serviço Oracle\n"
    "  --user USUÁRIO           usuário do banco de dados\n"
    "  --empresa N              empresa da sessão (DEFAULT COMPANY)\n"
    "  --password-file ARQUIVO  arquivo cuja primeira linha é a senha; sem ele, a\n"
    "                           senha vem da variável de ambiente ATRIO_PASSWORD\n"
    "\n"
    "Execução:\n"
    "  --set-empresa N          chama SetEmpresa(N) depois de conectar\n"
    "  --modeless               abre o diálogo sem modo e espera até que as janelas\n"
    "                           do módulo sejam fechadas\n"
    "  --somente-conexao        conecta (e chama SetEmpresa, se pedido) sem abrir o\n"
    "                           diálogo; serve para verificar a conexão\n"
    "  --verificar-instalacao   verifica a instalação passo a passo com a conexão\n"
    "                           informada (driver, cliente Oracle e libaio, nome de\n"
    "                           serviço, logon, função, idioma, empresa e bens\n"
    "                           visíveis) e diz o que fazer em cada passo que falhar\n"
    "  --fechar-apos MS         fecha as janelas do módulo depois de MS milissegundos\n"
    "                           (para execuções sem usuário, como testes)\n"
    "  --arquivo ARQUIVO        mostra as páginas de um arquivo de relatório (.raf,\n"
    "                           salvo na visualização) em vez de abrir o diálogo;\n"
    "                           não precisa de conexão\n"
    "  --biblioteca ARQUIVO     o módulo a carregar (padrão: librelacaobens.so ao\n"
    "                           lado deste programa, o instalado com ele, o da\n"
    "                           pasta de compilação em ../module, ou o das pastas\n"
    "                           de bibliotecas do sistema)\n"
    "  --help                   mostra esta ajuda\n"
    "\n"
    "A senha nunca é aceita como valor na linha de comando.\n"
    "\n"
    "Códigos de saída: 0 sucesso; 1 um ponto de entrada do módulo falhou (com\n"
    "--verificar-instalacao: um passo falhou);\n"
    "2 opções inválidas ou módulo que não pôde ser carregado.\n";

namespace {

// The options together: what cannot go with what, and that a run has a
// connection or an archive to show.
void checkCombination(const Options &o)
{
    // The flag is set by any of the four options, even with an empty value, so --password-file
    // alone already conflicts with --conexao.
    if (!o.connectionFile.isEmpty() && o.connectionFromOptions)
        throw UsageError{QStringLiteral("use --conexao ou as opções --server/--user/--empresa/--password-file, não ambos")};
    // A connection-only run returns before the dialog and the event loop, which would leave
    // --modeless nothing to act on.
    if (o.modeless && o.connectionOnly)
        throw UsageError{QStringLiteral("--modeless e --somente-conexao não podem ser usados juntos")};
    if (o.installationCheck) {
        // The check opens no window and calls no other entry point.
        const std::pair<bool, const char *> others[] = {{o.setEmpresa.has_value(), "--set-empresa"},
                                                        {o.modeless, "--modeless"},
                                                        {o.connectionOnly, "--somente-conexao"},
                                                        {o.closeAfterMs >= 0, "--fechar-apos"},
                                                        {!o.archive.isEmpty(), "--arquivo"}};
        // The first pair given, in table order, is the one named: with both --modeless and
        // --arquivo, the message speaks of --modeless. --biblioteca is not in the table, so the
        // check can be run on a chosen module.
        for (const auto &[given, option] : others)
            if (given)
                throw UsageError{QStringLiteral("--verificar-instalacao e %1 não podem ser usados juntos")
                                     .arg(QLatin1String(option))};
    }
    if (o.connectionFile.isEmpty() && !o.connectionFromOptions && o.archive.isEmpty())
        throw UsageError{QStringLiteral("informe a conexão com --conexao ARQUIVO ou com --server e --user (veja --help)")};
}

} // namespace

// A repeated option overwrites its earlier value: "--server A --server B" keeps B. --help does not
// end the loop, so an unknown option after it is still refused.
Options parseOptions(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        QString arg = QString::fromLocal8Bit(raw);
        QByteArray inlineValue;
        bool hasInlineValue = false;
        const qsizetype eq = raw.indexOf('=');
        // The cut is at the first '=', so "--server=sqlite:/a=b" gives "--server" and
        // "sqlite:/a=b". The flag is kept apart from the value so that "--user=" means an empty
        // value instead of taking the next argument.
        if (raw.startsWith("--") && eq > 0) {
            inlineValue = raw.mid(eq + 1);
            hasInlineValue = true;
            arg = QString::fromLocal8Bit(raw.left(eq));
        }
        // Advances i past the argument it takes, so a branch must call it, directly or through
        // value, at most once. The next argument is taken as it stands, even if it starts with
        // "--".
        const auto bytesValue = [&]() -> QByteArray {
            if (hasInlineValue) return inlineValue;
            if (i + 1 >= argc) throw UsageError{QStringLiteral("a opção %1 precisa de um valor").arg(arg)};
            return QByteArray(argv[++i]);
        };
        const auto value = [&]() -> QString { return QString::fromLocal8Bit(bytesValue()); };
        // Without this, "--modeless=0" would turn the mode on.
        const auto noValue = [&] {
            if (hasInlineValue) throw UsageError{QStringLiteral("a opção %1 não aceita valor").arg(arg)};
        };
        if (arg == u"--help" || arg == u"-h") {
            noValue();
            o.help = true;
        } else if (arg == u"--conexao") {
            o.connectionFile = bytesValue();
        } else if (arg == u"--server") {
            o.server = value();
            o.connectionFromOptions = true;
        } else if (arg == u"--user") {
            o.user = value();
            o.connectionFromOptions = true;
        } else if (arg == u"--empresa") {
            o.company = value();
            o.connectionFromOptions = true;
            // Only a check: the text itself is kept for the connection text, leading zeros
            // included.
            if (!wholeNumber(o.company))
                throw UsageError{QStringLiteral("--empresa precisa do código da empresa, só algarismos: %1").arg(o.company)};
        } else if (arg == u"--password-file") {
            o.passwordFile = bytesValue();
            o.connectionFromOptions = true;
        } else if (arg == u"--set-empresa") {
            const QString v = value();
            const std::optional<int> code = wholeNumber(v);
            if (!code) throw UsageError{QStringLiteral("--set-empresa precisa do código da empresa, só algarismos: %1").arg(v)};
            // Company 0 still counts as given, since the optional tells it from an absent option.
            o.setEmpresa = *code;
        } else if (arg == u"--modeless") {
            noValue();
            o.modeless = true;
        } else if (arg == u"--somente-conexao") {
            noValue();
            o.connectionOnly = true;
        } else if (arg == u"--verificar-instalacao") {
            noValue();
            o.installationCheck = true;
        } else if (arg == u"--fechar-apos") {
            const QString v = value();
            const std::optional<int> ms = wholeNumber(v);
            // Zero is a valid delay; -1 stands for no delay asked.
            o.closeAfterMs = ms.value_or(-1);
            if (!ms)
                throw UsageError{QStringLiteral("--fechar-apos precisa de um número de milissegundos: %1").arg(v)};
        } else if (arg == u"--biblioteca") {
            o.library = bytesValue();
        } else if (arg == u"--arquivo") {
            o.archive = bytesValue();
        } else if (arg == u"--password" || arg == u"--senha") {
            // Thrown without reading the value, so a password typed by mistake is not repeated in
            // the message.
            throw UsageError{QStringLiteral(
                "a senha não é aceita na linha de comando: use a variável ATRIO_PASSWORD ou --password-file")};
        } else {
            // Arguments that are not options end here too.
            throw UsageError{QStringLiteral("opção desconhecida: %1 (veja --help)").arg(arg)};
        }
    }
    // Skipped for help, which would otherwise be refused for want of a connection.
    if (!o.help) checkCombination(o);
    return o;
}


} // namespace host

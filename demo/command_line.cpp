/*
 * Turns the arguments of the demo program into a CommandLine: options to run with, a request for
 * help, or an error message in Portuguese. The arguments are read once from left to right, and the
 * first error or help request ends the reading. Numbers go through a strict reader before they
 * reach the options, and the required folder is checked last.
 */
#include "demo_generator.h"

namespace demo {

namespace {

// Digits only: no sign, blank or base prefix that a number reader would take.
bool readNumber(const QString &text, quint64 max, quint64 *out)
{
    // Twenty digits hold the largest quint64, 18446744073709551615; a longer text is refused even
    // when it only has leading zeros.
    if (text.isEmpty() || text.size() > 20) return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    // Twenty digits can still overflow, as twenty nines do: ok is then false and out stays
    // untouched.
    bool ok = false;
    const quint64 v = text.toULongLong(&ok);
    if (!ok || v > max) return false;
    *out = v;
    return true;
}

} // namespace

QString helpText()
{
    return QStringLiteral(
        "Uso: atrio-demo-db --out PASTA [--assets N] [--seed S] [--empty]\n"
        "\n"
        "Cria o banco de dados de demonstração do módulo Relação de Bens: empresas,\n"
        "categorias, bens com notas de entrada e saída, razão mensal de depreciação,\n"
        "reavaliações, baixas e bens agregados.\n"
        "\n"
        "  --out PASTA   pasta do banco a criar (não pode existir)\n"
        "  --assets N    número de bens (padrão 300; use 20000 para medições; até 1000000,\n"
        "                cerca de 5 GB em disco: o espaço necessário é dito antes de começar)\n"
        "  --seed S      semente dos dados (padrão 1): a mesma semente gera sempre os mesmos dados\n"
        "  --empty       só o esquema, os usuários, a função e as empresas\n"
        "  --help        mostra esta ajuda\n"
        "\n"
        "Usuário de demonstração: DEMO, senha demo. A senha da função ATRIO_USER é a da\n"
        "configuração da instalação (variável ATRIO_ROLE_PASSWORD ou arquivo\n"
        "/etc/atrio/relacaobens.conf).\n");
}

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine cl;
    auto error = [&](const QString &message) {
        cl.result = CommandLine::Error;
        cl.error = message;
        return cl;
    };
    for (int i = 0; i < arguments.size(); ++i) {
        QString arg = arguments[i];
        QString value;
        bool hasValue = false;
        // Only the first = splits, so --out=a=b gives the folder a=b.
        const qsizetype eq = arg.indexOf(u'=');
        if (arg.startsWith(u"--") && eq > 0) {
            value = arg.mid(eq + 1);
            arg = arg.left(eq);
            hasValue = true;
        }
        // The following argument is taken whatever it looks like: --out --empty names a folder
        // --empty. Taking it moves i, so the loop skips the value.
        auto takeValue = [&]() -> bool {
            if (hasValue) return true;
            if (i + 1 >= arguments.size()) return false;
            value = arguments[++i];
            return true;
        };
        // Help wins over whatever follows, and over a missing --out.
        if (arg == u"--help" || arg == u"-h") {
            cl.result = CommandLine::Help;
            return cl;
        } else if (arg == u"--out") {
            if (!takeValue() || value.isEmpty()) return error(QStringLiteral("Falta a pasta depois de --out"));
            cl.options.out = value;
        } else if (arg == u"--assets") {
            quint64 n = 0;
            if (!takeValue()) return error(QStringLiteral("Falta o número depois de --assets"));
            if (!readNumber(value, 1000000, &n))
                return error(QStringLiteral("--assets deve ser um número inteiro entre 0 e 1000000: %1").arg(value));
            cl.options.assets = int(n);
        } else if (arg == u"--seed") {
            quint64 n = 0;
            if (!takeValue()) return error(QStringLiteral("Falta o número depois de --seed"));
            if (!readNumber(value, std::numeric_limits<quint64>::max(), &n))
                return error(QStringLiteral("--seed deve ser um número inteiro não negativo: %1").arg(value));
            cl.options.seed = n;
        } else if (arg == u"--empty" && !hasValue) {
            cl.options.empty = true;
        } else {
            // --empty=1 also ends here, since the flag takes no value; the message shows the
            // argument as typed, not the split name.
            return error(QStringLiteral("Opção desconhecida: %1").arg(arguments[i]));
        }
    }
    // Checked after the loop, because --out may stand anywhere.
    if (cl.options.out.isEmpty()) return error(QStringLiteral("Informe a pasta do banco a criar com --out"));
    return cl;
}

} // namespace demo

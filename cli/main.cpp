// relacao-bens: the asset list report from the command line.
#include "batch_options.h"
#include "batch_run.h"
#include "data/format_settings.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    // PDF output needs fonts and painting, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    data::initFormatSettings();

    QTextStream out(stdout);
    QTextStream err(stderr);
    // argv's bytes, not app.arguments(): a file name need not be valid UTF-8.
    QList<QByteArray> args;
    for (int i = 1; i < argc; ++i) args << QByteArray(argv[i]);
    const cli::ParseResult parsed = cli::parseBatchOptions(args);
    if (!parsed.options) {
        err << parsed.error << '\n' << QStringLiteral("Use --help para ver as opções.\n");
        return cli::ExitBadInput;
    }
    if (parsed.options->help) {
        out << cli::batchHelpText();
        return cli::ExitOk;
    }
    return cli::runBatch(*parsed.options, err);
}

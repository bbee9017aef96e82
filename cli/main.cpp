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
    const cli::ParseResult parsed = cli::parseBatchOptions(app.arguments().mid(1));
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

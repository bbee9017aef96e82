#pragma once
// Small helpers shared by the fuzz targets: the input as Qt bytes and texts,
// split into fields, and the Qt application some targets need.

#include "data/format_settings.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// A copy of the input (zero-terminated, as QByteArray always is).
inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The first `count` - 1 fields up to a separator byte, the last one the rest;
// missing fields are empty.
inline QList<QByteArray> fieldsOf(const QByteArray &bytes, char separator, int count)
{
    QList<QByteArray> out;
    qsizetype from = 0;
    for (int i = 0; i < count - 1; ++i) {
        const qsizetype at = bytes.indexOf(separator, from);
        if (at < 0) break;
        out << bytes.mid(from, at - from);
        from = at + 1;
    }
    out << bytes.mid(from);
    while (out.size() < count) out << QByteArray();
    return out;
}

// The module's Brazilian Portuguese settings, as the tests pin them, and a
// Qt application of the given kind (QGuiApplication, QApplication...) drawing
// offscreen. Call once, from LLVMFuzzerInitialize.
template <class App = QCoreApplication>
void initQt()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static App app(argc, argv);
    data::pinBrazilianPortuguese();
}

// An input that breaks a documented rule of the code under test: fails the
// run as a sanitizer report would.
[[noreturn]] inline void broken(const char *what)
{
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

} // namespace fuzz

#pragma once
// Two pages drawn alike, command by command: what the page store gives back
// and what an archive reads back against the pages a report produced.

#include "reporting/page.h"

#include <QtTest>

namespace test_support {

// `exact`: fonts compared whole and pictures by their index (the page store
// keeps the page as it was). Otherwise fonts by family, size, bold and italic,
// and pictures by their pixels (an archive stores a shared picture once and
// gives back the fonts it can describe).
inline void comparePages(const reporting::Page &got, const reporting::Page &expected, bool exact)
{
    using reporting::DrawCommand;
    QCOMPARE(got.commands.size(), expected.commands.size());
    for (size_t i = 0; i < expected.commands.size(); ++i) {
        const DrawCommand &x = expected.commands[i];
        const DrawCommand &y = got.commands[i];
        QCOMPARE(y.kind, x.kind);
        QCOMPARE(y.alignment, x.alignment);
        QCOMPARE(y.checked, x.checked);
        QCOMPARE(y.color, x.color);
        QCOMPARE(y.fill, x.fill);
        QCOMPARE(y.weight, x.weight);
        QCOMPARE(y.rect, x.rect);
        QCOMPARE(y.text, x.text);
        QCOMPARE(y.name, x.name);
        if (exact) {
            QCOMPARE(y.font, x.font);
            QCOMPARE(y.image, x.image);
            continue;
        }
        if (x.kind == DrawCommand::Text) {
            QCOMPARE(y.font.family(), x.font.family());
            QCOMPARE(y.font.pointSizeF(), x.font.pointSizeF());
            QCOMPARE(y.font.bold(), x.font.bold());
            QCOMPARE(y.font.italic(), x.font.italic());
        }
        if (x.kind == DrawCommand::Image)
            QCOMPARE(got.images[size_t(y.image)].convertToFormat(QImage::Format_RGB32),
                     expected.images[size_t(x.image)].convertToFormat(QImage::Format_RGB32));
    }
    if (exact) {
        QCOMPARE(got.images.size(), expected.images.size());
        for (size_t i = 0; i < expected.images.size(); ++i) QCOMPARE(got.images[i], expected.images[i]);
    }
}

} // namespace test_support

/*
 * Linear searches over a page's display list that pick commands by kind or by element name;
 * results keep drawing order and are empty when nothing matches.
 */
#include "page.h"

namespace reporting {

QList<TextItem> Page::textItems() const
{
    QList<TextItem> items;
    for (const DrawCommand &c : commands)
        if (c.kind == DrawCommand::Text) items.append({c.text, c.rect, c.name});
    return items;
}

QStringList Page::texts() const
{
    QStringList out;
    for (const DrawCommand &c : commands)
        if (c.kind == DrawCommand::Text) out << c.text;
    return out;
}

QStringList Page::textsOf(const QString &elementName) const
{
    QStringList out;
    for (const DrawCommand &c : commands)
        if (c.kind == DrawCommand::Text && c.name == elementName) out << c.text;
    return out;
}

// The pointers lead into commands itself, so growing that vector or destroying the page leaves
// them dangling.
QList<const DrawCommand *> Page::commandsOf(const QString &elementName) const
{
    QList<const DrawCommand *> out;
    for (const DrawCommand &c : commands)
        if (c.name == elementName) out << &c;
    return out;
}

} // namespace reporting

#pragma once
// Bands and groups of the reporting engine. A band is a horizontal strip of
// elements printed at a given moment of the run (page header, group header,
// detail, ...); a group breaks the rows on a field and frames them with its
// header and footer bands.

#include "block.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace reporting {

class DBCalc;
class Element;

class Band : public QObject {
    Q_OBJECT
public:
    enum Kind { PageHeader, Title, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

    Band(Kind kind, QObject *owner, const QString &name);

    Kind kind() const { return m_kind; }
    double height() const { return m_height; }  // mm
    void setHeight(double mm) { m_height = mm; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }
    // Runs every time the band is about to print, before its elements render;
    // it may change their texts and the band's or their visibility.
    void setBeforePrint(std::function<void()> handler) { m_beforePrint = std::move(handler); }

    // Creates an element of type T owned by this band: add<Label>("ppLabel1", "Texto").
    template <class T, class... Args>
    T *add(const QString &name, Args &&...args)
    {
        return new T(this, name, std::forward<Args>(args)...);
    }
    QList<Element *> elements() const;
    QList<DBCalc *> calcs() const;

    // Runs the band's BeforePrint and renders it (with its sub-reports) into
    // blocks, its left edge at `xOffset` mm. Nothing when it is hidden. The
    // blocks of one band keep together on a page whenever they fit on one.
    void renderBlocks(const RenderContext &ctx, double xOffset, std::vector<Block> &out);

private:
    Kind m_kind;
    double m_height = 0;
    bool m_visible = true;
    std::function<void()> m_beforePrint;
};

class Report;

class Group : public QObject {
    Q_OBJECT
public:
    Group(Report *report, const QString &name, const QString &breakField);

    // The group breaks when any of its fields changes.
    QStringList breakFields() const { return m_breakFields; }
    void setBreakFields(const QStringList &fields) { m_breakFields = fields; }
    QString breakField() const { return m_breakFields.value(0); }
    void setBreakField(const QString &f) { m_breakFields = QStringList{f}; }
    // Each page that continues the group starts with its header again, printed
    // with RenderContext::repeatedHeader set.
    bool reprintHeader() const { return m_reprintHeader; }
    void setReprintHeader(bool on) { m_reprintHeader = on; }
    // Each break after the first starts the group's header on a new page.
    bool newPage() const { return m_newPage; }
    void setNewPage(bool on) { m_newPage = on; }
    // The group's bands and rows stay on one page whenever they fit on one
    // (an asset's block with all its lines).
    bool keepTogether() const { return m_keepTogether; }
    void setKeepTogether(bool on) { m_keepTogether = on; }
    Band *header() const { return m_header; }
    Band *footer() const { return m_footer; }

private:
    QStringList m_breakFields;
    bool m_newPage = false;
    bool m_reprintHeader = false;
    bool m_keepTogether = false;
    Band *m_header;
    Band *m_footer;
};

} // namespace reporting

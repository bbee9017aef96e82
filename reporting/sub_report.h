#pragma once
// A report inside a band on rows of its own: a title, a detail band per row
// and a summary. The band that holds it grows by what it prints; with no rows,
// a closed pipeline or hidden, it prints nothing and takes no space.
// Part of the reporting engine.

#include "element.h"

#include "data/dataset.h"

#include <QPointer>

#include <vector>

namespace reporting {

class SubReport : public Element {
    Q_OBJECT
public:
    SubReport(Band *band, const QString &name);

    data::DataSet *dataPipeline() const { return m_pipeline; }
    void setDataPipeline(data::DataSet *ds) { m_pipeline = ds; }
    Band *title() const { return m_title; }
    Band *detail() const { return m_detail; }
    Band *summary() const { return m_summary; }

    // Prints the rows of the pipeline as they are now, the bands' left edge at
    // `xOffset` + the element's left.
    void renderBlocks(const RenderContext &parent, double xOffset, std::vector<Block> &out);

    // The space of a sub-report is decided by its band; it draws nothing alone.
    double render(const RenderContext &, Block &, QPointF) const override { return geometry().top(); }

private:
    QPointer<data::DataSet> m_pipeline;
    Band *m_title;
    Band *m_detail;
    Band *m_summary;
};

} // namespace reporting

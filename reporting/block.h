#pragma once
// One printed piece of a band as the page maker places it: its height and what
// it draws, relative to its own top-left corner, and the context elements read
// while they render. Part of the reporting engine's internals.

#include "page.h"

#include <QDateTime>

#include <memory>
#include <vector>

namespace data {
class DataSet;
}

namespace reporting {

struct RenderContext {
    int pageNumber = 0;
    QDateTime printDateTime;          // when the production started (naive)
    data::DataSet *pipeline = nullptr;  // the rows of the report or sub-report rendering
    bool repeatedHeader = false;      // a group header printed again on a page that continues its group
};

struct Block {
    double height = 0;            // mm
    bool newPageBefore = false;   // start on a fresh page
    bool keepWithNext = false;    // on the page of the block after it, whenever the two fit on one
    // What prints above this block when it starts a page: the headers of the
    // groups it continues (none when it continues none).
    std::shared_ptr<const std::vector<Block>> continuedHeader;
    std::vector<DrawCommand> commands;
    std::vector<QImage> images;

    int addImage(const QImage &img)
    {
        images.push_back(img);
        return int(images.size()) - 1;
    }
    bool isEmpty() const { return commands.empty() && height <= 0; }
};

} // namespace reporting

#pragma once
// One printed piece of a band as the page maker places it: its height and what
// it draws, relative to its own top-left corner, and the context elements read
// while they render. Part of the reporting engine's internals.

#include "page.h"

#include <QDateTime>

#include <vector>

namespace data {
class DataSet;
}

namespace reporting {

struct RenderContext {
    int pageNumber = 0;
    QDateTime printDateTime;          // when the production started (naive)
    data::DataSet *pipeline = nullptr;  // the rows of the report or sub-report rendering
};

struct Block {
    double height = 0;            // mm
    bool newPageBefore = false;   // start on a fresh page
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

#pragma once
// Every statement the report module runs on the server, each with the way a
// query is given its text and parameters (reports/asset_list): the company
// list, both lists with every filter in place, the aggregated items, the
// movement, and each lookup as its button checks a code and as the search
// dialogs search it. The installation check tries each one on the user's
// server; the tests run each one on the embedded engine, which refuses what
// Oracle would.

#include "session/installation_check.h"

#include <vector>

namespace asset_list {

std::vector<session::ShippedStatement> shippedStatements();

} // namespace asset_list

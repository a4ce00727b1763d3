// The structures a ranking hands to the viewer, written as a KBF list: each under its name, in order.
#pragma once

#include <string>
#include <vector>

#include "app/structure_ranking.h"

// Writes the list through a temporary file beside `path` and renames it; false with the reason in `error`.
bool WriteViewFile(const std::string& path, const std::vector<StructureRanking::Viewed>& list, std::string& error);

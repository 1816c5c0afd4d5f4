#pragma once
// The posterior as the page reads it: {"main": [6], "sub": [6], "pairs":
// [[6] x 6], "top_main", "top_sub"} (indices 0..5), written as members of
// the object the writer is in.

#include "engine/json_writer.h"
#include "estimate/estimate.h"

namespace zq::web {

void WritePosterior(JsonWriter& w, const estimate::Posterior& post);

}  // namespace zq::web

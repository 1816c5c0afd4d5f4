/*
 * Writes a posterior as members of the caller's open object: main and sub as flat arrays, pairs as
 * an array of rows, each through WriteDist, then the two top indices.
 */
#include "posterior_json.h"

namespace zq::web {

namespace {

void WriteDist(JsonWriter& w, const estimate::Dist& d) {
    w.BeginArray();
    for (const double p : d) w.Number(p);
    w.EndArray();
}

}  // namespace

void WritePosterior(JsonWriter& w, const estimate::Posterior& post) {
    w.Key("main");
    WriteDist(w, post.main);
    w.Key("sub");
    WriteDist(w, post.sub);
    w.Key("pairs").BeginArray();
    for (const estimate::Dist& row : post.pairs) WriteDist(w, row);
    w.EndArray();
    w.Key("top_main").Int(post.topMain);
    w.Key("top_sub").Int(post.topSub);
}

}  // namespace zq::web

#include "engine/scene/SceneDump.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "engine/base/ViewArea.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

// Two decimals: enough to place a tap, short enough to read.
double rounded(float v) {
    const double r = std::round(static_cast<double>(v) * 100.0) / 100.0;
    return r == 0 ? 0.0 : r;
}

void append(const Node* node, Point origin, Json::Value& out) {
    NodeInfo info;
    node->describe(info);
    const Rect box = node->get_world_bounding_box();
    Json::Value e(Json::objectValue);
    e["type"] = info.type;
    e["tag"] = node->get_tag();
    e["text"] = info.text;
    e["x"] = rounded(box.min_x() - origin.x);
    e["y"] = rounded(box.min_y() - origin.y);
    e["w"] = rounded(box.width());
    e["h"] = rounded(box.height());
    e["rotation"] = rounded(node->node_to_world_transform().rotation_cw_degrees());
    e["enabled"] = info.enabled;
    e["selected"] = info.selected;
    const Color4B c =
        info.color.value_or(Color4B(node->get_color(), node->get_displayed_opacity()));
    Json::Value color(Json::arrayValue);
    color.append(c.r);
    color.append(c.g);
    color.append(c.b);
    color.append(c.a);
    e["color"] = color;
    e["z"] = node->get_local_z_order();
    out.append(e);
}

void walk(const Node* node, Point origin, Json::Value& out) {
    if (!node->is_visible()) return;
    const auto& children = node->get_tree_children();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->get_local_z_order() < 0; ++i)
        walk(children[i], origin, out);
    append(node, origin, out);
    for (; i < children.size(); ++i) walk(children[i], origin, out);
}

}  // namespace

Json::Value SceneDump::dump(Node* root) {
    Json::Value out(Json::arrayValue);
    if (root) walk(root, ViewArea::visible().origin, out);
    return out;
}

std::string SceneDump::to_text(Node* root) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = " ";
    // Texts as they stand, not as \u escapes: the dump is read by people too.
    builder["emitUTF8"] = true;
    return Json::writeString(builder, dump(root)) + "\n";
}

bool SceneDump::write(Node* root, const std::string& path) {
    const std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f << to_text(root);
        if (!f.flush()) return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace engine

#pragma once

#include <json/json.h>

#include <string>

namespace engine {

class Node;

// The harness's view of the screen: every visible node (all its ancestors
// visible too) in drawing order, as a JSON array of objects with "type",
// "tag", "text", "x", "y", "w", "h" (world axis-aligned bounds, relative to
// the visible origin like the harness's touch coordinates), "rotation"
// (world, clockwise degrees), "enabled", "selected", "color" [r, g, b, a]
// (a: the displayed opacity) and "z".
class SceneDump {
public:
    static Json::Value dump(Node* root);
    static std::string to_text(Node* root);
    // Written whole (temporary file and rename); false when it cannot be.
    static bool write(Node* root, const std::string& path);
};

}  // namespace engine

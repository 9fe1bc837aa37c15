#pragma once

#include <string>

namespace engine {

// What a node tells the scene dump about itself (Node::describe). The dump
// adds tag, bounds, world rotation, colour and z from the node itself.
struct NodeInfo {
    std::string type = "Node";
    std::string text;
    bool enabled = true;
    bool selected = false;
};

}  // namespace engine

#pragma once

#include <string>

#include "engine/scene/Ref.h"

namespace engine {

class Node;

enum class EditKey { Return, Backspace, Escape };

// What an edit box implements to receive typing while it has the focus.
class TextInputClient {
public:
    virtual ~TextInputClient() = default;
    virtual void insert_text(const std::string& utf8) = 0;
    virtual void on_key(EditKey key) = 0;
    // The focus arrived (true) or went (false).
    virtual void on_focus_changed(bool /*focused*/) {}
};

// The one keyboard focus. The focused node is retained, and the focus goes
// when the node leaves the running scene or a touch begins outside it, so
// typing never reaches a dead or hidden box. UI thread only.
class TextInput {
public:
    // `client` is usually the node itself (an edit box derives from both).
    static void focus(Node* node, TextInputClient* client);
    static void clear_focus();
    static Node* focused_node();
    static TextInputClient* focused_client();

    // Routed by the director from SDL text and key events, and by the
    // harness's `type` and `key` commands. Ignored without a focus.
    static void type(const std::string& utf8);
    static void key(EditKey key);
};

}  // namespace engine

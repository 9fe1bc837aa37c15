#include "engine/scene/TextInput.h"

#include <SDL.h>

#include "engine/scene/Node.h"

namespace engine {
namespace {
struct Focus {
    Ref<Node> node;
    TextInputClient* client = nullptr;
};
Focus& focus_state() {
    // Never destroyed: the node it may hold must not die after the engine.
    static Focus* f = new Focus();
    return *f;
}
}  // namespace

void TextInput::focus(Node* node, TextInputClient* client) {
    Focus& f = focus_state();
    if (f.node.get() == node && f.client == client) return;
    clear_focus();
    if (!node || !client) return;
    f.node = node;
    f.client = client;
    // SDL delivers SDL_TEXTINPUT only between these calls; on a tablet they
    // also raise and lower the on-screen keyboard.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
    client->on_focus_changed(true);
}

void TextInput::clear_focus() {
    Focus& f = focus_state();
    if (!f.node) return;
    Ref<Node> node = f.node;
    TextInputClient* client = f.client;
    f.node.reset();
    f.client = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
    client->on_focus_changed(false);
}

Node* TextInput::focused_node() {
    return focus_state().node.get();
}
TextInputClient* TextInput::focused_client() {
    return focus_state().client;
}

void TextInput::type(const std::string& utf8) {
    Focus& f = focus_state();
    if (!f.client || utf8.empty()) return;
    Ref<Node> keep = f.node;
    f.client->insert_text(utf8);
    keep->mark_dirty();
}

void TextInput::key(EditKey key) {
    Focus& f = focus_state();
    if (!f.client) return;
    Ref<Node> keep = f.node;
    f.client->on_key(key);
    keep->mark_dirty();
}

}  // namespace engine

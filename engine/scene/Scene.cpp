#include "engine/scene/Scene.h"

#include "engine/scene/Director.h"

namespace engine {

Scene* Scene::create() {
    return Node::create_initialised<Scene>();
}

bool Scene::init() {
    set_content_size(Director::instance().get_win_size());
    return true;
}

void Scene::describe(NodeInfo& info) const {
    info.type = "Scene";
}

}  // namespace engine

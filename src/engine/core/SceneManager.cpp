/*
 * Owns the loaded scenes and queues requests to load or unload them. LoadScene and
 * UnloadSceneAsync check the request and return a shared operation; a bad request comes back
 * already done and failed, a good one waits in pending_. ProcessPending later carries out the
 * queue in request order, running each builder with building_ set so that new root objects land in
 * the right scene. The active scene pointer is kept in step as scenes come and go.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace knot {

SceneManager::SceneManager() = default;
SceneManager::~SceneManager() = default;

void SceneManager::SetBuildList(std::vector<BuildScene> scenes) {
    build_ = std::move(scenes);
}
void SceneManager::AddToBuildList(BuildScene scene) {
    build_.push_back(std::move(scene));
}

std::string SceneManager::GetScenePathByBuildIndex(int index) const {
    if (index < 0 || index >= sceneCountInBuildSettings()) return {};
    return build_[index].path;
}

int SceneManager::GetBuildIndexByName(std::string_view name) const {
    for (int i = 0; i < sceneCountInBuildSettings(); ++i)
        if (NameFromPath(build_[i].path) == name) return i;
    return -1;
}

std::string SceneManager::NameFromPath(std::string_view path) {
    auto slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    auto dot = path.find_last_of('.');
    if (dot != std::string_view::npos) path = path.substr(0, dot);
    // Walks back from the end to the first character outside the allowed set: "levels/World
    // 3-Fall.json" is cut to "World 3-Fall", then the space stops the walk and "3-Fall" remains.
    std::size_t start = path.size();
    while (start > 0) {
        // std::isalnum is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes.
        unsigned char ch = static_cast<unsigned char>(path[start - 1]);
        if (!(std::isalnum(ch) || ch == '_' || ch == '-')) break;
        --start;
    }
    return std::string(path.substr(start));
}

AsyncOperationPtr SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    int index = GetBuildIndexByName(name);
    if (index < 0) {
        auto op = std::make_shared<AsyncOperation>();
        op->isDone = op->failed = true;
        op->error = "scene '" + std::string(name) + "' is not in the build list";
        Log::Error(op->error);
        return op;
    }
    return LoadScene(index, mode);
}

AsyncOperationPtr SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    if (buildIndex < 0 || buildIndex >= sceneCountInBuildSettings()) {
        op->isDone = op->failed = true;
        op->error = "build index " + std::to_string(buildIndex) + " is out of range";
        Log::Error(op->error);
        return op;
    }
    pending_.push_back({Pending::Kind::Load, buildIndex, mode, nullptr, nullptr, op});
    return op;
}

AsyncOperationPtr SceneManager::UnloadSceneAsync(std::string_view name) {
    Scene* scene = GetSceneByName(name);
    if (!scene) {
        auto op = std::make_shared<AsyncOperation>();
        op->isDone = op->failed = true;
        op->error = "scene '" + std::string(name) + "' is not loaded";
        Log::Error(op->error);
        return op;
    }
    return UnloadSceneAsync(scene);
}

AsyncOperationPtr SceneManager::UnloadSceneAsync(Scene* scene) {
    auto op = std::make_shared<AsyncOperation>();
    if (!scene || scene->unloading_) {
        op->isDone = op->failed = true;
        op->error = scene ? "scene '" + scene->name() + "' is already unloading" : "no scene to unload";
        return op;
    }
    // Set at once, while the scene is still loaded, so a second request before the unload runs is
    // refused.
    scene->unloading_ = true;
    // The Ref lets ProcessPending notice that the scene has already gone, for example through an
    // earlier Single load in the same queue.
    pending_.push_back({Pending::Kind::Unload, -1, LoadSceneMode::Single, scene, Ref<Scene>(scene), op});
    return op;
}

bool SceneManager::SetActiveScene(Scene* scene) {
    if (!scene || !scene->isLoaded()) return false;
    active_ = scene;
    return true;
}

Scene* SceneManager::GetSceneByName(std::string_view name) const {
    for (auto& s : scenes_)
        if (s->name() == name) return s.get();
    return nullptr;
}

Scene* SceneManager::GetSceneAt(int index) const {
    if (index < 0 || index >= sceneCount()) return nullptr;
    return scenes_[index].get();
}

Scene* SceneManager::CreateScene(std::string name) {
    // A scene made this way has no build entry, hence the empty path and index -1.
    scenes_.push_back(std::make_unique<Scene>(std::move(name), std::string{}, -1));
    Scene* scene = scenes_.back().get();
    if (!active_) active_ = scene;
    return scene;
}

void SceneManager::MoveGameObjectToScene(GameObject* object, Scene* scene) {
    if (!object || !scene || object->scene_ == scene) return;
    std::vector<GameObject*> subtree{object};
    // Indexed because the vector grows during the loop; each pass appends one object's children,
    // until the whole subtree is listed.
    for (std::size_t i = 0; i < subtree.size(); ++i)
        for (Transform* c : subtree[i]->transform().children())
            subtree.push_back(&c->gameObject());
    for (GameObject* go : subtree) {
        auto& from = go->scene_->objects_;
        auto it = std::find_if(from.begin(), from.end(), [go](auto& p) { return p.get() == go; });
        if (it == from.end()) continue;
        // Ownership moves before the emptied slot is erased, so the object itself is neither
        // deleted nor relocated and pointers to it stay valid.
        scene->objects_.push_back(std::move(*it));
        from.erase(it);
        go->scene_ = scene;
    }
}

std::vector<GameObject*> SceneManager::AllGameObjects() const {
    std::vector<GameObject*> out;
    for (auto& s : scenes_)
        for (auto& go : s->objects_)
            if (!go->doomed_) out.push_back(go.get());
    return out;
}

void SceneManager::ProcessPending() {
    // Taking the queue first means that requests made by builders or listeners during this loop go
    // into the fresh list and wait for the next call.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& p : pending) {
        if (p.kind == Pending::Kind::Unload) {
            if (Scene* s = p.sceneRef.get()) UnloadNow(s);
            p.op->isDone = true;
            continue;
        }
        // The old scenes go before the new one is created, so its builder never runs beside them.
        if (p.mode == LoadSceneMode::Single) UnloadAll();
        const BuildScene& entry = build_[p.buildIndex];
        scenes_.push_back(std::make_unique<Scene>(NameFromPath(entry.path), entry.path, p.buildIndex));
        Scene* scene = scenes_.back().get();
        if (!active_ || p.mode == LoadSceneMode::Single) active_ = scene;
        // Remembered so that the previous build target is back in place once this scene is done.
        Scene* outer = building_;
        building_ = scene;
        {
            // Objects that wake up during the load belong to the scene being loaded too.
            Engine::ConstructionScope scope;
            // A builder that throws is logged and the scene stays loaded with whatever it had
            // made.
            try {
                if (entry.builder) entry.builder(*scene);
            } catch (const std::exception& e) {
                Log::Error("scene '", scene->name(), "' (", entry.path, ") failed to build: ", e.what());
            }
        }
        building_ = outer;
        // Set before the event, so listeners already see the operation as done.
        p.op->isDone = true;
        sceneLoaded.Invoke(scene, p.mode);
    }
}

void SceneManager::UnloadNow(Scene* scene) {
    // The order matters: objects are deleted while their scene still exists, and listeners get a
    // pointer that is still valid, with isLoaded() already false.
    Engine::Current().DeleteObjects(*scene);
    scene->loaded_ = false;
    sceneUnloaded.Invoke(scene);
    // Looked up only after the listeners have run, since one that creates a scene may reallocate
    // the vector.
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [scene](auto& s) { return s.get() == scene; });
    // Keeps the scene alive until the function returns, after active_ and building_ have been
    // checked against it.
    std::unique_ptr<Scene> owned = std::move(*it);
    scenes_.erase(it);
    // The first remaining scene takes over; with none left there is no active scene.
    if (active_ == scene) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
    if (building_ == scene) building_ = nullptr;
}

void SceneManager::UnloadAll() {
    // Reads the list afresh on each pass, because UnloadNow erases from it.
    while (!scenes_.empty())
        UnloadNow(scenes_.back().get());
}

}  // namespace knot

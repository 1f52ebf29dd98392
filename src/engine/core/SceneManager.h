#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/EventList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace knot {

enum class LoadSceneMode { Single, Additive };

// Progress of a scene load or unload; done in a later frame than the call.
struct AsyncOperation {
    bool isDone = false;
    bool failed = false;  // the scene was unknown or not loaded; isDone is still set
    std::string error;
};
using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

// Fills a freshly created scene with its objects.
using SceneBuilder = std::function<void(Scene&)>;

struct BuildScene {
    std::string path;  // e.g. "content/levels/3-Fall.json"; the scene's name comes from it
    SceneBuilder builder;
};

class SceneManager {
  public:
    SceneManager();
    ~SceneManager();

    // The build's scenes in build order.
    void SetBuildList(std::vector<BuildScene> scenes);
    void AddToBuildList(BuildScene scene);
    int sceneCountInBuildSettings() const { return static_cast<int>(build_.size()); }
    std::string GetScenePathByBuildIndex(int index) const;
    int GetBuildIndexByName(std::string_view name) const;  // -1 when not in the build
    // The scene name a build path stands for: no folders, no extension, and
    // only the run of letters, digits, '_' and '-' just before the extension.
    static std::string NameFromPath(std::string_view path);

    // The scene's objects appear at the start of the next frame. Single
    // replaces every loaded scene and makes the new one active; Additive
    // loads beside them and leaves the active scene as it is.
    AsyncOperationPtr LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    AsyncOperationPtr LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    AsyncOperationPtr UnloadSceneAsync(std::string_view name);
    AsyncOperationPtr UnloadSceneAsync(Scene* scene);

    Scene* GetActiveScene() const { return active_; }
    bool SetActiveScene(Scene* scene);
    Scene* GetSceneByName(std::string_view name) const;
    int sceneCount() const { return static_cast<int>(scenes_.size()); }
    Scene* GetSceneAt(int index) const;
    // An empty scene, loaded at once; used by tests and tools.
    Scene* CreateScene(std::string name);
    void MoveGameObjectToScene(GameObject* object, Scene* scene);

    EventList<Scene*, LoadSceneMode> sceneLoaded;
    EventList<Scene*> sceneUnloaded;

    // Where new root objects go: the scene being built, else the active one.
    Scene* creationScene() const { return building_ ? building_ : active_; }

    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& scene : scenes_)
            for (auto& go : scene->objects_) {
                if (!includeInactive && !go->activeInHierarchy()) continue;
                for (auto& c : go->components())
                    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
            }
        return out;
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& scene : scenes_)
            for (auto& go : scene->objects_) {
                if (!includeInactive && !go->activeInHierarchy()) continue;
                for (auto& c : go->components())
                    if (auto* t = dynamic_cast<T*>(c.get())) return t;
            }
        return nullptr;
    }
    std::vector<GameObject*> AllGameObjects() const;

  private:
    friend class Engine;

    struct Pending {
        enum class Kind { Load, Unload } kind;
        int buildIndex = -1;
        LoadSceneMode mode = LoadSceneMode::Single;
        Scene* scene = nullptr;
        Ref<Scene> sceneRef;
        AsyncOperationPtr op;
    };

    void ProcessPending();  // at the start of a frame
    void UnloadNow(Scene* scene);
    void UnloadAll();

    std::vector<BuildScene> build_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_ = nullptr;
    Scene* building_ = nullptr;
    std::vector<Pending> pending_;
};

// Shorthands for the engine's scene manager.
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);
template <class T>
T* FindObjectOfType(bool includeInactive = false);

}  // namespace knot

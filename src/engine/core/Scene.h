#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace knot {

class GameObject;

// A loaded scene: it owns every object created in it, children included.
class Scene : public Object {
  public:
    Scene(std::string name, std::string path, int buildIndex)
        : name_(std::move(name)), path_(std::move(path)), buildIndex_(buildIndex) {}
    ~Scene() override;

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }

    std::vector<GameObject*> GetRootGameObjects() const;
    // All objects, children included, in creation order.
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

  private:
    friend class Engine;
    friend class SceneManager;
    friend class GameObject;

    std::string name_;
    std::string path_;
    int buildIndex_;
    bool loaded_ = true;
    bool unloading_ = false;
    std::vector<std::unique_ptr<GameObject>> objects_;
};

}  // namespace knot

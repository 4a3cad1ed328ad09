// Scenes: a registry of scene builders by name, loading, object creation and search.
//
// A scene is built by a builder function that creates its objects (CreateObject), adds and wires their
// components. Loading at once switches at the end of the running frame; loading in the background
// switches a frame or more later, so a loading panel is seen. Objects marked with DontDestroyOnLoad move
// to the next scene.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace hm {

using SceneBuilder = std::function<void()>;

namespace SceneManager {
void Register(const std::string& name, SceneBuilder builder);
bool IsRegistered(std::string_view name);
// Switches to the named scene at the end of the running frame. An unknown name logs an error and
// changes nothing.
void LoadScene(const std::string& name);
// Starts a background load; the switch happens a frame or more later (see LoadProgress).
void LoadSceneAsync(const std::string& name);
// 0..1 while a background load is under way, -1 when none is.
float LoadProgress();
// The name of the running scene ("" before the first load).
const std::string& ActiveSceneName();
}  // namespace SceneManager

// Creates an object in the running scene (or under `parent`). The object is shown unless hidden later.
GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
// Destroys the object and its subtree at the end of the frame: it is hidden at once (its sequences end)
// and OnDestroy runs for its components before it goes.
void Destroy(GameObject* obj);
// Keeps a top-level object (and its subtree) across scene loads.
void DontDestroyOnLoad(GameObject* obj);

// Every object of the running scene (and the kept ones) with this tag, shown or hidden, in creation order.
std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
// The first shown object with this tag, or nullptr.
GameObject* FindWithTag(std::string_view tag);
// The first object (shown or hidden) whose Path() equals `path`, or nullptr.
GameObject* FindByPath(std::string_view path);
// Top-level objects of the running scene, kept objects included, in creation order.
std::vector<GameObject*> RootObjects();
// Calls `visit` for each of those objects in the same order without building a list (for work done every
// frame). Objects created during the walk are not visited.
void ForEachRootObject(const std::function<void(GameObject*)>& visit);

// The scene's main camera: the first shown object tagged "MainCamera", or nullptr.
GameObject* MainCamera();

// A packaged object template ("prefab"): a function that builds a fresh object tree and returns its root.
struct ObjectTemplate {
    std::string name;
    std::function<GameObject*(GameObject* parent)> build;
};

// Creates a copy of the template at a world position and rotation (Euler degrees), at the top level of
// the scene or under `parent`. Awake runs for the new objects before this returns.
GameObject* Instantiate(const ObjectTemplate& tmpl, const Vec3& position, const Vec3& eulerAngles,
                        GameObject* parent = nullptr);

}  // namespace hm

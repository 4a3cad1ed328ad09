// Scene objects and the components that sit on them.
//
// Objects form a tree. Each has a name, a tag, a parent and an own active flag; it is shown (active in
// hierarchy) when its own flag and every ancestor's are on. Objects are owned by the engine: create them
// with CreateObject / Instantiate (scene.h), remove them with Destroy. Components are owned by their
// object and added with AddComponent<T>().
//
// The engine calls, per component:
//   Awake    once, when the object is first shown. For objects built by a scene builder or a template:
//            after the builder has returned (so wired fields are set), all awakes before any start. For
//            an object created on its own during a frame: before the next frame's starts.
//   Start    once, at the beginning of the first frame in which the component is shown and enabled
//            (an object shown during a frame starts at the next frame).
//   Update   every frame while shown and enabled, whatever the time scale, in creation order.
//   OnApplicationPause(paused), OnTriggerEnter(other collider), OnGUI(gui) for immediate-mode screens,
//   OnDestroy when the object goes away.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/math.h"
#include "platform/timing.h"

namespace hm {

class GameObject;
class Collider;
class ImmediateGui;

class Component {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject* gameObject() const { return owner_; }

    // Readable class name for logs and dumps (demangled type name by default).
    virtual std::string TypeName() const;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnGUI(ImmediateGui& /*gui*/) {}
    virtual void OnDestroy() {}

    // Starts a timed sequence owned by this component's object: runs it at once up to its first wait.
    void StartCoroutine(Task task);

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);

    // Engine bookkeeping.
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

protected:
    Component() = default;

private:
    friend class GameObject;
    friend struct EngineAccess;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    std::uint64_t order_ = 0;  // creation order, for the stable update order
};

class GameObject {
public:
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) {
        tag_ = std::move(t);
        ++shownEpoch_;
    }

    GameObject* parent() const { return parent_; }
    // Re-parents the object (nullptr: top level of its scene). World position is kept.
    void SetParent(GameObject* parent);
    const std::vector<GameObject*>& children() const { return children_; }
    // The first descendant (depth first) with this name, or nullptr.
    GameObject* FindChild(std::string_view name) const;
    // "Root/Child/Grandchild".
    std::string Path() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return shown_ >> 1 == shownEpoch_ ? (shown_ & 1) != 0 : WorkOutShown(); }
    void SetActive(bool on);

    // True once Destroy has been called on this object or an ancestor (it goes away at the frame's end).
    bool destroyed() const { return destroyed_; }

    // Transform. Local values are relative to the parent; rotation is Euler angles in degrees
    // (x pitch, y yaw, z roll). y is up; yaw 0 faces +z ("the world's forward direction").
    Vec3 localPosition;
    Vec3 localEulerAngles;

private:
    // What a frame reads of each object with its place and turn, kept in one cache line with them (a
    // crowd's soldiers are many objects each): its parent and children, and whether it is shown:
    // activeInHierarchy as last worked out (the low bit) and the shownEpoch_ it was worked out at, good
    // while no object has been shown, hidden, moved in the tree or destroyed since (shownEpoch_ counts
    // those changes, and new tags, which the engine's remembered tag look-ups go by).
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    mutable std::uint64_t shown_ = 0;
    bool activeSelf_ = true;
    bool destroyed_ = false;

public:
    Vec3 localScale{1.0f, 1.0f, 1.0f};

private:
    // The rotation of localEulerAngles as the engine last worked it out, the angles it came from (at
    // first none, and no turn) and whether they turn at all (one is not zero): it holds while they are the
    // same to the bit (a direct write included).
    struct Turned {
        Vec3 from;
        float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        bool turns = false;
    };
    mutable Turned turned_;
    Vec3 PositionUnderParent() const;

public:
    Vec3 position() const { return parent_ ? PositionUnderParent() : localPosition; }
    void setPosition(const Vec3& world);
    Vec3 eulerAngles() const;
    void setEulerAngles(const Vec3& world);
    Vec3 forward() const;
    Vec3 right() const;
    Vec3 up() const;
    // Moves the object along its own axes (x right, y up, z forward) by the given amounts.
    void Translate(const Vec3& local);
    // Transforms a point from this object's local space to world space.
    Vec3 TransformPoint(const Vec3& local) const;

    // The function told of every move made through setPosition, setEulerAngles, Translate or SetParent
    // (the object's subtree moves with it), for caches of world positions such as the collision world's.
    // Writes to the local fields above are not told: such a cache reads them again at the next frame.
    using MoveListener = void (*)(GameObject& moved);
    static void SetMoveListener(MoveListener listener);

    // UI placement (platform/layout.h): `rect` is where the widget sits on the 1280x720 reference canvas;
    // other screens place it from its anchors. SetRect is the compatibility form: a reference rect that
    // keeps its offset from the parent's centre at any size. SetAnchors places the rect relative to the
    // parent's (its reference rect is worked out from the parent's, so the parent's is set first).
    bool hasRect = false;
    Rect rect;
    void SetRect(float x, float y, float w, float h) {
        hasRect = true;
        rect = Rect{x, y, w, h};
        anchors_.reset();
    }
    void SetAnchors(const RectAnchors& a);
    const std::optional<RectAnchors>& anchors() const { return anchors_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::unique_ptr<T>(new T(std::forward<Args>(args)...));
        T* raw = c.get();
        // A class that keeps the base's empty Update is left out of the frame's update pass.
        AttachComponent(std::move(c), !std::is_same_v<decltype(&T::Update), void (Component::*)()>);
        return raw;
    }
    // The first component that is a T. The answer is remembered per type: an object's components are
    // only ever added to, never taken away or reordered, so it holds while their number stays the same.
    // A type's answer is kept in its slot or in the slot's pair, which takes the slot's last answer when
    // another type's comes in (two types asked in turn of one object keep both).
    template <class T>
    T* GetComponent() const {
        const void* type = &kTypeKey<T>;
        const std::size_t slot = FoundSlot(type);
        Found& f = found_[slot];
        if (f.type == type && f.count == components_.size()) return static_cast<T*>(f.component);
        if (const Found& g = found_[slot ^ 1]; g.type == type && g.count == components_.size())
            return static_cast<T*>(g.component);
        T* found = nullptr;
        for (auto& c : components_)
            if ((found = dynamic_cast<T*>(c.get()))) break;
        if (f.type != type) found_[slot ^ 1] = f;
        f = Found{type, components_.size(), found};
        return found;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth first; includes hidden objects.
    template <class T>
    T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) return t;
        for (auto* ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // How many components have been added to objects so far, all objects together: what is worked out
    // from the components objects carry holds while this stays the same.
    static std::uint64_t ComponentsAdded() { return componentsAdded_; }
    // How many times the tree of objects has changed so far (an object created, destroyed or given another
    // parent): whatever is worked out from which objects lie under which holds while this stays the same.
    static std::uint64_t TreeChanges() { return treeChanges_; }

    // A weak handle that reads as null once the object has been destroyed.
    class Ref {
    public:
        Ref() = default;
        Ref(GameObject* o) : alive_(o ? o->alive_ : std::weak_ptr<bool>{}), obj_(o) {}
        GameObject* get() const { return alive_.expired() ? nullptr : obj_; }
        explicit operator bool() const { return get() != nullptr; }
        GameObject* operator->() const { return get(); }

    private:
        std::weak_ptr<bool> alive_;
        GameObject* obj_ = nullptr;
    };

private:
    friend struct EngineAccess;
    explicit GameObject(std::string name);
    void AttachComponent(std::unique_ptr<Component> c, bool updates);
    bool WorkOutShown() const;

    // GetComponent's remembered answers: a few types per object, by a hash of the type.
    template <class T>
    static inline const char kTypeKey = 0;
    struct Found {
        const void* type = nullptr;
        std::size_t count = 0;
        void* component = nullptr;
    };
    static constexpr int kFoundBits = 2;
    static constexpr std::size_t kFoundSlots = std::size_t{1} << kFoundBits;
    static std::size_t FoundSlot(const void* type) {
        const std::uint64_t h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(type)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> (64 - kFoundBits));
    }
    mutable Found found_[kFoundSlots];

    std::optional<RectAnchors> anchors_;

    std::string name_;
    std::string tag_ = "Untagged";
    std::vector<std::unique_ptr<Component>> components_;
    static inline std::uint64_t shownEpoch_ = 1;
    static inline std::uint64_t componentsAdded_ = 0;
    static inline std::uint64_t treeChanges_ = 0;
    bool everShown_ = false;
    std::uint64_t id_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace hm

// Objects, their transform and the component bookkeeping that the object model needs.
//
// Rotations are Euler angles in degrees applied roll (z), then pitch (x), then yaw (y), about fixed axes:
// R = Ry * Rx * Rz. y is up and yaw 0 faces +z; a positive yaw turns +z towards +x, a positive pitch
// tilts the forward direction downwards.
#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <typeinfo>

#include "engine/internal.h"
#include "platform/log.h"

namespace hm {

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

using Rows = float[3][3];

[[gnu::always_inline]] inline Vec3 Rotate(const Rows& m, const Vec3& v) {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

struct Mat3 {
    Rows m = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    Mat3() = default;
    explicit Mat3(const Rows& rows) { std::memcpy(m, rows, sizeof m); }

    Mat3 operator*(const Mat3& o) const {
        Mat3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
        return r;
    }
    Vec3 operator*(const Vec3& v) const { return Rotate(m, v); }
    Mat3 Transposed() const {
        Mat3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r.m[i][j] = m[j][i];
        return r;
    }
    Mat3 Inverse() const {
        const auto& a = m;
        float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                    a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
        Mat3 r;
        if (std::fabs(det) < 1e-12f) return r;  // a zero scale: nothing sensible to undo
        float inv = 1.0f / det;
        r.m[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) * inv;
        r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv;
        r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
        r.m[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) * inv;
        r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
        r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
        r.m[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) * inv;
        r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv;
        r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
        return r;
    }
};

// The sine and cosine of an angle in radians. An angle of zero (most turns are about one axis) costs no
// trigonometry: its sine is the zero itself and its cosine 1, exactly what Sin and Cos give.
void SinCos(float a, float& s, float& c) {
    if (a == 0.0f) {
        s = a;
        c = 1.0f;
    } else {
        s = Sin(a);
        c = Cos(a);
    }
}

Mat3 ComputeRotation(const Vec3& e) {
    float cx, sx, cy, sy, cz, sz;
    SinCos(e.x * kDegToRad, sx, cx);
    SinCos(e.y * kDegToRad, sy, cy);
    SinCos(e.z * kDegToRad, sz, cz);
    Mat3 r;
    r.m[0][0] = cy * cz + sy * sx * sz;
    r.m[0][1] = -cy * sz + sy * sx * cz;
    r.m[0][2] = sy * cx;
    r.m[1][0] = cx * sz;
    r.m[1][1] = cx * cz;
    r.m[1][2] = -sx;
    r.m[2][0] = -sy * cz + cy * sx * sz;
    r.m[2][1] = sy * sz + cy * sx * cz;
    r.m[2][2] = cy * cx;
    return r;
}

// Transforms are read far more often than rotations change (physics asks for world positions many
// times a frame, the player's view reads its angles back every frame), so recent conversions between
// Euler angles and matrices are remembered in small direct-mapped tables. A table only saves the
// trigonometry: a hit returns exactly what `Convert` works out.
template <class In, class Out, Out (*Convert)(const In&), std::size_t kSize>
struct ConversionMemo {
    static_assert(sizeof(In) % sizeof(std::uint32_t) == 0);
    struct Entry {
        In in;
        Out out;
        bool used = false;
    };
    Entry entries[kSize];
    Entry* last = &entries[0];

    static bool Same(const In& a, const In& b) { return std::memcmp(&a, &b, sizeof(In)) == 0; }
    static std::size_t Slot(const In& in) {
        std::uint32_t bits[sizeof(In) / sizeof(std::uint32_t)];
        std::memcpy(bits, &in, sizeof bits);
        std::uint32_t h = 0;
        for (std::uint32_t w : bits) h = (h ^ w) * 0x9E3779B1u;
        return (h ^ (h >> 15)) % kSize;
    }
    const Out& Get(const In& in) {
        // The parts of one body ask for their parent's rotation one after another.
        if (last->used && Same(last->in, in)) return last->out;
        Entry& en = entries[Slot(in)];
        if (!en.used || !Same(en.in, in)) {
            en.in = in;
            en.out = Convert(in);
            en.used = true;
        }
        last = &en;
        return en.out;
    }
};

ConversionMemo<Vec3, Mat3, ComputeRotation, 512> g_rotations;
const Mat3 kIdentity;

// The rotation of Euler angles; the reference holds only until the next call (a table slot may change).
const Mat3& RotationFromEuler(const Vec3& e) {
    if (e.x == 0.0f && e.y == 0.0f && e.z == 0.0f) return kIdentity;
    return g_rotations.Get(e);
}

// The rotation of an object's own angles, kept with the object and worked out again only when they have
// changed since (each soldier's turn is asked for by every one of its parts, and a table shared by a
// crowd's turns would lose them to one another).
[[gnu::noinline]] void TurnAgain(const GameObject* o) {
    auto& turned = EngineAccess::Turned(o);
    const Vec3& e = o->localEulerAngles;
    turned.turns = e.x != 0.0f || e.y != 0.0f || e.z != 0.0f;
    const Mat3 r = turned.turns ? ComputeRotation(e) : kIdentity;
    std::memcpy(turned.m, r.m, sizeof turned.m);
    turned.from = e;
}

inline const auto& KeptTurn(const GameObject* o) {
    const auto& turned = EngineAccess::Turned(o);
    if (std::memcmp(&turned.from, &o->localEulerAngles, sizeof(Vec3)) != 0) TurnAgain(o);
    return turned;
}

inline const Rows& OwnRotation(const GameObject* o) { return KeptTurn(o).m; }

bool IsUnitScale(const Vec3& s) { return s.x == 1.0f && s.y == 1.0f && s.z == 1.0f; }

float Wrap360(float deg) {
    float w = std::fmod(deg, 360.0f);
    if (w < 0) w += 360.0f;
    if (w >= 360.0f - 1e-4f) w = 0.0f;
    return w;
}

Vec3 EulerFromRotation(const Mat3& r) {
    float sx = std::clamp(-r.m[1][2], -1.0f, 1.0f);
    float x = Asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = Atan2(r.m[0][2], r.m[2][2]);
        z = Atan2(r.m[1][0], r.m[1][1]);
    } else {
        z = 0.0f;
        y = Atan2(-r.m[2][0], r.m[0][0]);
    }
    return {Wrap360(x * kRadToDeg), Wrap360(y * kRadToDeg), Wrap360(z * kRadToDeg)};
}

ConversionMemo<Mat3, Vec3, EulerFromRotation, 64> g_eulers;

Mat3 Scale(const Vec3& s) {
    Mat3 r;
    r.m[0][0] = s.x;
    r.m[1][1] = s.y;
    r.m[2][2] = s.z;
    return r;
}

// The world rotation (no scale) of an object.
Mat3 WorldRotation(const GameObject* o) {
    Mat3 r(OwnRotation(o));
    for (const GameObject* p = o->parent(); p; p = p->parent()) r = Mat3(OwnRotation(p)) * r;
    return r;
}

Mat3 LocalLinear(const GameObject* o) {
    Mat3 r(OwnRotation(o));
    return IsUnitScale(o->localScale) ? r : r * Scale(o->localScale);
}

bool IsIdentityLinear(const GameObject* o) {
    const Vec3& e = o->localEulerAngles;
    return e.x == 0.0f && e.y == 0.0f && e.z == 0.0f && IsUnitScale(o->localScale);
}

// The object's local-to-world affine map: world = linear * local + translation.
void WorldAffine(const GameObject* o, Mat3& linear, Vec3& translation) {
    Mat3 l = LocalLinear(o);
    Vec3 t = o->localPosition;
    for (const GameObject* p = o->parent(); p; p = p->parent()) {
        if (IsIdentityLinear(p)) {
            t += p->localPosition;  // most containers are neither turned nor scaled
            continue;
        }
        Mat3 pl = LocalLinear(p);
        t = pl * t + p->localPosition;
        l = pl * l;
    }
    linear = l;
    translation = t;
}

// The world position of an object's origin: WorldAffine's translation without the linear part.
[[gnu::always_inline]] inline Vec3 WorldOrigin(const GameObject* o) {
    Vec3 t = o->localPosition;
    for (const GameObject* p = o->parent(); p; p = p->parent()) {
        if (!IsUnitScale(p->localScale)) {
            t = LocalLinear(p) * t;
        } else if (const auto& turned = KeptTurn(p); turned.turns) {
            t = Rotate(turned.m, t);  // most parents are only turned
        }
        t += p->localPosition;
    }
    return t;
}

GameObject::MoveListener g_moveListener = nullptr;

void TellMoved(GameObject* o) {
    if (g_moveListener) g_moveListener(*o);
}

}  // namespace

// ----------------------------------------------------------------------------------------------------
// Component

std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = (status == 0 && demangled) ? std::string(demangled.get()) : std::string(mangled);
    // Strip the namespaces of the class itself (template arguments keep theirs).
    std::size_t cut = 0;
    int depth = 0;
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        char ch = name[i];
        if (ch == '<') ++depth;
        else if (ch == '>') --depth;
        else if (depth == 0 && ch == ':' && name[i + 1] == ':') cut = i + 2;
    }
    return name.substr(cut);
}

void Component::StartCoroutine(Task task) {
    auto h = task.Release();
    if (!h) return;
    engine::internal::StartSequence(this, h);
}

void Component::setEnabled(bool on) { enabled_ = on; }

// ----------------------------------------------------------------------------------------------------
// GameObject

GameObject* EngineAccess::NewObject(std::string name) {
    auto* o = new GameObject(std::move(name));
    o->id_ = engine::internal::S().nextObjectId++;
    return o;
}

GameObject::GameObject(std::string name) : name_(std::move(name)) { ++treeChanges_; }

GameObject::~GameObject() {
    ++treeChanges_;
    for (GameObject* ch : children_) delete ch;
    children_.clear();
    for (Found& f : found_) f = Found{};  // components going away answer afresh
}

void GameObject::AttachComponent(std::unique_ptr<Component> c, bool updates) {
    Component* raw = c.get();
    EngineAccess::SetOwner(raw, this);
    EngineAccess::SetOrder(raw, engine::internal::S().nextComponentOrder++);
    components_.push_back(std::move(c));
    ++componentsAdded_;
    engine::internal::RegisterComponent(raw, updates);
}

bool GameObject::WorkOutShown() const {
    bool shown = !destroyed_;
    for (const GameObject* o = this; o && shown; o = o->parent_) shown = o->activeSelf_;
    shown_ = shownEpoch_ << 1 | (shown ? 1u : 0u);
    return shown;
}

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    bool wasShown = activeInHierarchy();
    activeSelf_ = on;
    ++shownEpoch_;
    engine::internal::OnShownChanged(this, wasShown);
}

void GameObject::SetParent(GameObject* parent) {
    if (parent == parent_) return;
    if (parent && engine::internal::IsInSubtree(parent, this)) {
        Log::Error("SetParent: " + Path() + " cannot become a child of its own descendant " + parent->Path(), this);
        return;
    }
    bool wasShown = activeInHierarchy();
    Vec3 worldPos = position();
    Vec3 worldRot = eulerAngles();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    } else {
        engine::internal::RemoveRoot(this);
    }
    parent_ = parent;
    ++shownEpoch_;
    ++treeChanges_;
    if (parent_) {
        parent_->children_.push_back(this);
    } else {
        engine::internal::InsertRoot(this);
    }
    setPosition(worldPos);
    setEulerAngles(worldRot);
    TellMoved(this);
    engine::internal::OnShownChanged(this, wasShown);
}

GameObject* GameObject::FindChild(std::string_view name) const {
    for (GameObject* ch : children_) {
        if (ch->name_ == name) return ch;
        if (GameObject* d = ch->FindChild(name)) return d;
    }
    return nullptr;
}

std::string GameObject::Path() const {
    if (!parent_) return name_;
    std::string p = parent_->Path();
    p += '/';
    p += name_;
    return p;
}

Vec3 GameObject::PositionUnderParent() const { return WorldOrigin(this); }

void GameObject::setPosition(const Vec3& world) {
    if (!parent_) {
        localPosition = world;
    } else {
        Mat3 l;
        Vec3 t;
        WorldAffine(parent_, l, t);
        localPosition = l.Inverse() * (world - t);
    }
    TellMoved(this);
}

Vec3 GameObject::eulerAngles() const { return g_eulers.Get(WorldRotation(this)); }

void GameObject::setEulerAngles(const Vec3& world) {
    if (!parent_) {
        localEulerAngles = world;
    } else {
        Mat3 local = WorldRotation(parent_).Transposed() * RotationFromEuler(world);
        localEulerAngles = EulerFromRotation(local);
    }
    TellMoved(this);
}

void GameObject::SetMoveListener(MoveListener listener) { g_moveListener = listener; }

Vec3 GameObject::forward() const { return WorldRotation(this) * Vec3{0, 0, 1}; }
Vec3 GameObject::right() const { return WorldRotation(this) * Vec3{1, 0, 0}; }
Vec3 GameObject::up() const { return WorldRotation(this) * Vec3{0, 1, 0}; }

void GameObject::Translate(const Vec3& local) { setPosition(position() + WorldRotation(this) * local); }

Vec3 GameObject::TransformPoint(const Vec3& local) const {
    Mat3 l;
    Vec3 t;
    WorldAffine(this, l, t);
    return l * local + t;
}

}  // namespace hm

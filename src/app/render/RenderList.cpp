/*
 * Flattens the live scene into a render list once a frame and supplies the camera matrices that go
 * with it. Gather clears the list, reads the camera and held weapon, adds the fight's effects,
 * then walks the object tree for shapes, labels, widgets and the sun. Shapes leave with their
 * flags already decided, so a renderer can sort them without going back to the components. The
 * steps share the list and depend on their order, because later ones read the camera and shapes
 * that earlier ones wrote.
 */
#include "app/render/RenderList.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <unordered_map>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "app/render/FightGather.h"
#include "platform/device.h"
#include "platform/effects.h"
#include "platform/fpskit.h"
#include "platform/layout.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/timing.h"
#include "platform/ui.h"

namespace hm::render {
namespace {

// Half extents of each primitive in its own units (cube, sphere, capsule, cylinder, plane).
glm::vec3 HalfExtents(Primitive p) {
    // A plane is 10 units a side and has no thickness; MakeInstance's planeFactor relies on the
    // same 10.
    switch (p) {
        case Primitive::Capsule:
        case Primitive::Cylinder: return {0.5f, 1.0f, 0.5f};
        case Primitive::Plane: return {5.0f, 0.0f, 5.0f};
        default: return {0.5f, 0.5f, 0.5f};
    }
}

// Multiplies the local scales up the parent chain, axis by axis: a child of scale 2 under a parent
// of scale 3 gives 6. Rotations between the levels play no part.
Vec3 WorldScale(const GameObject& o) {
    Vec3 s{1, 1, 1};
    for (const GameObject* p = &o; p; p = p->parent()) {
        s.x *= p->localScale.x;
        s.y *= p->localScale.y;
        s.z *= p->localScale.z;
    }
    return s;
}

// The shape of a renderer in the world; false for a shape squashed to nothing.
bool MakeInstance(const MeshRenderer& mr, MeshInstance* out) {
    const GameObject& o = *mr.gameObject();
    Vec3 s = WorldScale(o);
    s.x *= mr.scale.x;
    s.y *= mr.scale.y;
    s.z *= mr.scale.z;
    // Only an exact zero is dropped. Negative scales pass, which is why the sizes below are taken
    // as absolute values or lengths.
    if (s.x == 0.0f || s.y == 0.0f || s.z == 0.0f) return false;
    const glm::vec3 r = ToGlm(o.right()), u = ToGlm(o.up()), f = ToGlm(o.forward());
    const glm::vec3 origin = ToGlm(o.TransformPoint(mr.offset));
    const glm::vec3 x = r * s.x, y = u * s.y, z = f * s.z;
    out->model = glm::mat4(glm::vec4(x, 0.0f), glm::vec4(y, 0.0f), glm::vec4(z, 0.0f), glm::vec4(origin, 1.0f));
    const glm::vec3 h = HalfExtents(mr.primitive);
    out->center = origin;
    // The length of the scaled half extents reaches the box's corners, so the sphere holds the
    // shape at any rotation. A cube of scale 2 gives the length of (1, 1, 1), about 1.73.
    out->radius = glm::length(glm::vec3(glm::length(x) * h.x, glm::length(y) * h.y, glm::length(z) * h.z));
    out->color = mr.color;
    out->emissive = mr.emissive;
    out->flash = mr.FlashAmount();
    out->mesh = mr.primitive;
    out->material = mr.material;

    std::uint8_t flags = 0;
    // A shape held in the view never gets the transparent flag, whatever its alpha.
    if (mr.viewModel) flags |= kViewLayer;
    else if (mr.color.a < 0.999f) flags |= kTransparent;
    const float planeFactor = mr.primitive == Primitive::Plane ? 10.0f : 1.0f;
    // The largest side in metres: a plane of scale 1 counts as 10 and passes the limit of 6, while
    // a cube needs a scale of 6.
    const float big = std::max({std::fabs(s.x), std::fabs(s.z), std::fabs(s.y)}) * planeFactor;
    const bool gridded = !mr.viewModel && mr.emissive < 0.5f && big >= 6.0f &&
                         (mr.primitive == Primitive::Cube || mr.primitive == Primitive::Plane);
    if (gridded) flags |= kGridded;
    // Height span of the shape in the world, from its turned, scaled box.
    const float reach = std::fabs(x.y) * h.x + std::fabs(y.y) * h.y + std::fabs(z.y) * h.z;
    const float top = origin.y + reach, bottom = origin.y - reach;
    // A floor is a large gridded shape whose top lies within 5 cm of height zero; the caster test
    // below excludes it.
    const bool ground = gridded && std::fabs(top) < 0.05f;
    if (ground) flags |= kGround;
    // Casters must rise above the floor and not start far beneath it. A one-metre crate standing
    // at height 0 passes; a marking whose top is at 0.04 does not. Alpha above 0.5 is enough, so a
    // slightly see-through shape still casts.
    if (!mr.viewModel && !ground && mr.emissive < 0.5f && mr.color.a > 0.5f && top > 0.05f && bottom > -0.3f &&
        top - bottom > 0.05f)
        flags |= kCastsShadow;
    out->flags = flags;
    return true;
}

// Which of the kinds the gather pass reads a component is, found out once for each component class
// (the casts go through the class tree; the scene holds a few dozen classes and thousands of components).
enum class Kind : std::uint8_t { Other, Mesh, Light, Label, Picture, Player, Fade };

// The key is the object's dynamic type, so a derived class gets its own entry, and the first
// matching cast decides its kind. Visit's static casts rely on that answer.
Kind KindOf(const Component& c) {
    static std::unordered_map<const std::type_info*, Kind> known;
    const std::type_info* type = &typeid(c);
    if (auto it = known.find(type); it != known.end()) return it->second;
    const Kind k = dynamic_cast<const MeshRenderer*>(&c)     ? Kind::Mesh
                   : dynamic_cast<const SceneLight*>(&c)     ? Kind::Light
                   : dynamic_cast<const TextMesh*>(&c)       ? Kind::Label
                   : dynamic_cast<const Image*>(&c)          ? Kind::Picture
                   : dynamic_cast<const FPSPlayer*>(&c)      ? Kind::Player
                   : dynamic_cast<const LevelLoadFade*>(&c)  ? Kind::Fade
                                                             : Kind::Other;
    known.emplace(type, k);
    return k;
}

// Visit is called for each root object and Finish once after the last. The sun, player and fade
// are only remembered during the walk and written to the list by Finish.
class Gatherer {
public:
    explicit Gatherer(RenderList& out) : out_(out) {}

    void Visit(const GameObject& o) {
        // Returning here skips the children as well, so an inactive or destroyed object hides its
        // whole subtree.
        if (o.destroyed() || !o.activeSelf()) return;
        for (const auto& c : o.components()) {
            if (!c->enabled()) continue;
            Component* comp = c.get();
            switch (KindOf(*comp)) {
                case Kind::Mesh: {
                    MeshInstance m;
                    if (MakeInstance(*static_cast<MeshRenderer*>(comp), &m)) out_.meshes.push_back(m);
                    break;
                }
                case Kind::Light:
                    // The first enabled light met in the walk wins, as does the first player; for
                    // the fade it is the last.
                    if (!light_) light_ = static_cast<SceneLight*>(comp);
                    break;
                case Kind::Label: {
                    Vec2 at;
                    // Labels are placed with the list's camera, so it has to be final before the
                    // walk; those behind it are dropped.
                    if (out_.hasCamera && ProjectToCanvas(out_.camera, ToGlm(o.position()), &at))
                        out_.ui.labels.push_back({static_cast<TextMesh*>(comp), at});
                    break;
                }
                case Kind::Picture:
                    if (static_cast<Image*>(comp)->sprite == "crosshair") out_.ui.sceneCrosshair = true;
                    break;
                case Kind::Player:
                    if (!player_) player_ = static_cast<FPSPlayer*>(comp);
                    break;
                case Kind::Fade: fade_ = static_cast<LevelLoadFade*>(comp); break;
                case Kind::Other: break;
            }
        }
        // A parent is added before its children, so the widgets come out in depth-first tree
        // order.
        if (o.hasRect) out_.ui.widgets.push_back(&o);
        for (const GameObject* ch : o.children()) Visit(*ch);
    }

    void Finish() {
        if (light_) {
            Sun& sun = out_.sun;
            const glm::vec3 d = ToGlm(light_->direction);
            // A direction of almost no length cannot be normalized, so the sun then shines
            // straight down.
            sun.direction = glm::length(d) > 1e-6f ? glm::normalize(d) : glm::vec3(0.0f, -1.0f, 0.0f);
            sun.color = light_->color;
            sun.ambient = light_->ambient;
            sun.fog = light_->fogColor;
            sun.fogDistance = light_->fogDistance;
        }
        // Falls in a line from 1 at the hit to 0 half a second later: 0.1 after it, hurt is 0.8.
        if (player_ && player_->sinceLastHit < 0.5f) out_.ui.hurt = 1.0f - player_->sinceLastHit / 0.5f;
        // A fade whose own object carries an Image is left out of this value.
        if (fade_ && fade_->opacity > 0.0f && !fade_->gameObject()->GetComponent<Image>()) {
            out_.ui.fade = fade_->fadeColor;
            out_.ui.fade.a *= std::clamp(fade_->opacity, 0.0f, 1.0f);
        }
    }

private:
    RenderList& out_;
    const SceneLight* light_ = nullptr;
    const FPSPlayer* player_ = nullptr;
    const LevelLoadFade* fade_ = nullptr;
};

// The main camera and the gun in the player's hands (returned, or nullptr).
const WeaponBehavior* GatherCamera(RenderList& out) {
    const GameObject* camObj = MainCamera();
    if (!camObj) return nullptr;
    out.hasCamera = true;
    ViewCamera& c = out.camera;
    c = ViewCamera{};
    if (const Camera* cam = camObj->GetComponent<Camera>()) {
        c.fovY = cam->fieldOfView;
        c.nearZ = cam->nearClip;
        c.farZ = cam->farClip;
        c.clearColor = cam->clearColor;
    } else {
        c.clearColor = Camera{}.clearColor;
    }
    // These limits keep the projection valid: the far plane ends up at least one unit beyond the
    // near one. Near 0 and far 0 become 0.01 and 1.01.
    c.fovY = std::clamp(c.fovY, 10.0f, 150.0f);
    c.nearZ = std::max(0.01f, c.nearZ);
    c.farZ = std::max(c.nearZ + 1.0f, c.farZ);
    c.eye = ToGlm(camObj->position());
    c.right = ToGlm(camObj->right());
    c.up = ToGlm(camObj->up());
    c.forward = ToGlm(camObj->forward());

    const auto* rig = camObj->GetComponent<CameraControl>();
    // Any missing link, from camera rig to current weapon, ends in nullptr with the camera already
    // filled in.
    const PlayerWeapons* pw = rig ? rig->weapons() : nullptr;
    const WeaponBehavior* w = pw ? pw->Current() : nullptr;
    if (!w) return nullptr;
    out.weapon.present = true;
    out.weapon.recoil = std::clamp(w->recoil, 0.0f, 1.0f);
    // A remaining flash of 0.03 gives 0.5, and 0.06 or more gives 1. Other weapon kinds keep the
    // cleared value, so they get neither the light nor the star.
    if (w->kind == WeaponKind::Hitscan) out.weapon.muzzle = std::clamp(w->muzzleFlash / 0.06f, 0.0f, 1.0f);
    if (out.weapon.muzzle > 0.0f) {
        // The flash lights what is within a few metres of the player.
        const float k = out.weapon.muzzle * 1.4f;
        out.lights.push_back({c.eye, Color{k, 0.75f * k, 0.4f * k, 1.0f}, 9.0f});
    }
    return w;
}

// A hitscan gun without a flash shape of its own gets a star just ahead of the foremost part of the gun.
void AddMuzzleStar(RenderList& out, const WeaponBehavior* weapon) {
    if (!weapon || out.weapon.muzzle <= 0.0f || weapon->muzzleObj) return;
    const ViewCamera& c = out.camera;
    const glm::mat4 view = ViewMatrix(c);
    // View space looks down -z, so the smallest z is the part furthest ahead. The preset tip
    // serves when no view-layer shape was gathered.
    float best = 1e9f;
    glm::vec3 tipView{0.16f, -0.12f, -0.75f};
    for (const MeshInstance& m : out.meshes) {
        if (!m.has(kViewLayer)) continue;
        const glm::vec3 tip = m.center + c.forward * (0.5f * glm::length(glm::vec3(m.model[2])));
        const glm::vec3 tv = glm::vec3(view * glm::vec4(tip, 1.0f));
        if (tv.z < best) {
            best = tv.z;
            tipView = tv;
        }
    }
    Effect e;
    e.kind = EffectKind::MuzzleStar;
    // The tip goes back to world space along the camera axes. Its z is negated into a distance
    // ahead, so the preset -0.75 puts the star at 0.79.
    e.position = c.eye + c.right * tipView.x + c.up * tipView.y + c.forward * (-tipView.z + 0.04f);
    e.intensity = out.weapon.muzzle;
    e.size = 0.09f * (0.7f + 0.3f * e.intensity);
    // Steps through eight angles from 0 to 2.8 with the frame count, so the star turns from frame
    // to frame.
    e.angle = static_cast<float>(Time::frameCount() % 8) * 0.4f;
    e.viewLayer = true;
    out.effects.push_back(e);
}

}  // namespace

// Clearing the vectors keeps their capacity, so the room reserved by KeepRoom carries over to the
// next frame.
void RenderList::Clear() {
    hasCamera = false;
    quality = 0;
    camera = ViewCamera{};
    sun = Sun{};
    lights.clear();
    weapon = HeldWeapon{};
    meshes.clear();
    effects.clear();
    ui.labels.clear();
    ui.widgets.clear();
    ui.sceneCrosshair = false;
    ui.hurt = 0.0f;
    ui.fade = Color{0, 0, 0, 0};
}

namespace {

// The fight's pools are bounded, so the shape and light lists keep room for every particle, tracer and
// light they may hold on top of this frame's scene: a burst of shots or an explosion never grows a list
// mid-fight.
template <typename T>
void KeepRoom(std::vector<T>& list, std::size_t fightMost) {
    const std::size_t room = list.size() + fightMost;
    // Reserves twice the need so that small growth of the scene does not reallocate again: 100
    // entries plus 500 for the fight ask for 600 and get 1200.
    if (list.capacity() < room) list.reserve(2 * room);
}

void KeepRoomForTheFight(RenderList& out) {
    KeepRoom(out.meshes, effects::kMaxParticles + effects::kMaxTracers);
    KeepRoom(out.lights, effects::kMaxLights);
}

}  // namespace

void Gather(RenderList& out) {
    out.Clear();
    out.quality = Device::qualityLevel();
    const WeaponBehavior* weapon = GatherCamera(out);
    // Needs the camera from the step above, and must precede the walk so that labels are projected
    // through the shaken view.
    GatherFight(out);
    Gatherer g(out);
    ForEachRootObject([&g](const GameObject* root) { g.Visit(*root); });
    g.Finish();
    // Searches the gathered shapes for the gun's foremost part, so it has to follow the walk.
    AddMuzzleStar(out, weapon);
    KeepRoomForTheFight(out);
}

// The inverse of the camera's placement, written out directly; this holds only while the three
// axes are unit length and square to each other. GLM indexes by column first, so v[col][0] runs
// along the first row.
glm::mat4 ViewMatrix(const ViewCamera& c) {
    // Rows: right, up and back (the scene's forward looks down -z in view space).
    glm::mat4 v(1.0f);
    for (int col = 0; col < 3; ++col) {
        v[col][0] = c.right[col];
        v[col][1] = c.up[col];
        v[col][2] = -c.forward[col];
    }
    v[3][0] = -glm::dot(c.right, c.eye);
    v[3][1] = -glm::dot(c.up, c.eye);
    // Positive, unlike the two above, because the forward row is itself negated.
    v[3][2] = glm::dot(c.forward, c.eye);
    return v;
}

glm::mat4 ProjectionMatrix(const ViewCamera& c, float aspect) {
    return glm::perspective(glm::radians(c.fovY), aspect, c.nearZ, c.farZ);
}

bool ProjectToCanvas(const ViewCamera& c, const glm::vec3& world, Vec2* canvas) {
    const Vec2 size = layout::CanvasSize();
    const glm::vec4 clip = ProjectionMatrix(c, size.x / size.y) * ViewMatrix(c) * glm::vec4(world, 1.0f);
    // With this projection w is the distance ahead of the eye, so points behind or almost at it
    // are refused and canvas is left untouched. Points off to the sides still succeed, with
    // coordinates outside the canvas.
    if (clip.w <= 0.01f) return false;
    canvas->x = (clip.x / clip.w * 0.5f + 0.5f) * size.x;
    // Clip space has y up and the canvas has it down, hence the subtraction: y/w of 1 lands at 0,
    // the top edge, and -1 at the full height.
    canvas->y = (0.5f - clip.y / clip.w * 0.5f) * size.y;
    return true;
}

}  // namespace hm::render

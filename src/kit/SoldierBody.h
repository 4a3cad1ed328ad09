// The enemy soldier's body: head, torso, two arms, two legs and a gun in the hands, each limb a
// hit-location collider of the soldier; its uniform (by world) and rank; and its animation from the AI's
// state on the game clock: a walk cycle scaled to its speed, the aim pose, the kick of each shot, a
// flinch when hit, and on the dead body the fall.
#pragma once

#include "platform/math.h"
#include "platform/object.h"

namespace hm {

class AI;
class CharacterDamage;
class Collider;
class MeshRenderer;

namespace kit {

enum class SoldierRank { Rifleman, Officer, Heavy };

struct SoldierLook {
    int world = 1;  // 1 desert, 2 snow
    SoldierRank rank = SoldierRank::Rifleman;
};

// The look of the next soldier made: the uniform of the world set by the scene's BattleLook, and the rank
// by the order the soldiers come in (every fourth one a heavy, every sixth an officer).
SoldierLook NextSoldierLook();
// Sets the world's uniform and starts the ranks' order again (BattleLook's awake).
void StartSoldierLooks(int world);

// Builds the parts under `root` dressed as `look`. With `health`, the limbs are hit locations of that
// enemy (the torso's collider is the root's own, the head's is built by the caller's template); the dead
// body passes none. Returns the pivot the parts hang on (the dead body falls about it).
GameObject* BuildSoldierParts(GameObject* root, CharacterDamage* health, const SoldierLook& look);

// The sine and cosine of an angle in degrees as last worked out, for an angle that often holds while
// others change; at first those of +0.
struct KeptTrig {
    float angle = 0.0f, s = 0.0f, c = 1.0f;
};

// The animation of a soldier's parts. On a living soldier it reads the root's movement, the AI's aim and
// shots and the last hit; on a dead body (`dead`) it plays the fall once.
class SoldierBody : public Component {
public:
    SoldierLook look;
    bool dead = false;
    GameObject* pivot = nullptr;
    GameObject* torso = nullptr;
    GameObject* head = nullptr;
    GameObject* armL = nullptr;
    GameObject* armR = nullptr;
    GameObject* legL = nullptr;
    GameObject* legR = nullptr;
    GameObject* gun = nullptr;

    // The walk cycle's phase (radians), the smoothed speed on the ground (m/s), the share of the aim pose.
    float walkPhase = 0.0f;
    float speed = 0.0f;
    float aim = 0.0f;
    // Game time of the last shot (recoil) and of the death (the fall); negative: none.
    double lastShot = -1.0;
    double fallStart = -1.0;

    // The gun's muzzle in the world and the way the gun points.
    Vec3 Muzzle() const;
    Vec3 GunForward() const;
    // Dresses the parts' renderers as `look`.
    void Dress(const SoldierLook& l);

    void Start() override;
    void Update() override;

private:
    // What the living pose is worked out from (all of it: the same values give the same pose) and the pose.
    struct PoseFrom {
        float dt = 0.0f;
        float pace = 0.0f;  // the speed over the ground this frame
        float speed = 0.0f, walkPhase = 0.0f, aim = 0.0f;
        float aiming = 0.0f;  // 1 while the AI aims
        float flinch = 0.0f, kick = 0.0f;
    };
    struct Pose {
        float speed = 0.0f, walkPhase = 0.0f, aim = 0.0f;
        Vec3 legL, legR, torsoAt, torso, head, armRAt, armLAt, armR, armL, gunAt, gun;
    };
    static void WorkOutPose(const PoseFrom& from, Pose& pose);
    void PoseAlive(float dt);
    void PoseFall();
    Vec3 lastPosition_;
    // The soldier's own components, found at its start (a dead body has none).
    const AI* ai_ = nullptr;
    const CharacterDamage* health_ = nullptr;
    Collider* limbShapes_[4] = {};  // arms, then legs
    // What each limb's hit shape centre was last worked out from, and the centre it got: a limb held as
    // it was (most of the time a soldier stands) keeps its centre without the trigonometry.
    struct LimbShapeAt {
        bool set = false;
        Vec3 euler;
        float yaw = 0.0f;
        float height = 0.0f;
        Vec3 center;
    };
    LimbShapeAt limbShapeAt_[4];
    KeptTrig facing_;  // of the root's yaw, which holds while the way to the player does
    // Where the soldier stood and how it was turned when its pose was last told to the collision world.
    bool told_ = false;
    Vec3 toldAt_;
    Vec3 toldTurn_;
    bool posed_ = false;
    PoseFrom poseFrom_;
    Pose pose_;
};

// The dead body takes the soldier's uniform and rank, and starts its fall.
void PassOnSoldierLook(const GameObject& soldier, GameObject& deadBody);

}  // namespace kit
}  // namespace hm

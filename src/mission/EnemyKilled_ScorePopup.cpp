/*
 * Moves the pop-up upwards every frame and uses a delayed coroutine to put it back and hide it.
 */
#include "mission/EnemyKilled_ScorePopup.h"

namespace hm {

void EnemyKilled_ScorePopup::Start() {
    if (popUPpanal) popUPpanal->SetActive(true);
    // Must be stored before Update moves the object, as the coroutine returns it here.
    startpoint = gameObject()->position();
    StartCoroutine(WaitndDestroy());
}

void EnemyKilled_ScorePopup::Update() {
    gameObject()->Translate(Vec3{0.0f, static_cast<float>(speed) * Time::deltaTime(), 0.0f});
    StartCoroutine(WaitndDestroy());
}

Task EnemyKilled_ScorePopup::WaitndDestroy() {
    co_await WaitForSeconds{destroyTime};
    gameObject()->setPosition(startpoint);
    if (popUPpanal) popUPpanal->SetActive(false);
}

}  // namespace hm

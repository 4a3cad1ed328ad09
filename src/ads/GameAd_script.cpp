#include "ads/GameAd_script.h"

namespace hm {

// A cross-promotion placement with no content: every action does nothing.
void GameAd_script::Start() {}
void GameAd_script::closeButtonPress() {}
void GameAd_script::GameButtonPress() {}
void GameAd_script::GameButtonPress1() {}

}  // namespace hm

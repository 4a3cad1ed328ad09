/*
 * Start launches a coroutine that waits fadingTime seconds, then loads the main menu.
 */
#include "menus/SplashScreen.h"

#include "platform/levels.h"

namespace hm {

void SplashScreen::Start() { StartCoroutine(Co_Splash()); }

Task SplashScreen::Co_Splash() {
    co_await WaitForSeconds{fadingTime};
    LevelService::LoadLevel("MainMenu");
}

}  // namespace hm

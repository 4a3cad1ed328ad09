#!/usr/bin/env bash
# Screenshots of the game's screens in a window, for looking at the layout: the main menu, the armory (and
# its "Bought!" state), the settings' two tabs, the level map, a world's grid, the mission's HUD and the
# won menu, at 16:9 (1280x720), 19.5:9 (1560x720) and 4:3 (960x720), in English, German and Russian.
#
#   scripts/screens.sh OUT_DIR [BINARY]
#
# OUT_DIR gets LANGUAGE-WxH-SCREEN.png (e.g. German-1560x720-armory.png). BINARY is the game built with its
# window (default build/hundred-missions). SCREENS_SIZES and SCREENS_LANGUAGES (space-separated) narrow the
# set. Needs xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: scripts/screens.sh OUT_DIR [BINARY]}
bin=${2:-build/hundred-missions}
read -r -a sizes <<<"${SCREENS_SIZES:-1280x720 1560x720 960x720}"
read -r -a languages <<<"${SCREENS_LANGUAGES:-English German Russian}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The walk through the screens; SHOT stands for the picture's path without the screen's name.
walk='boot
seconds 5
press PanelSwitch.Hide
frames 3
screenshot SHOT-main-menu.png
press MainMenuManager.ShopButtonPressed
seconds 1
screenshot SHOT-armory.png
press MainMenuManager.GearsPanalbuttonPressed
frames 3
press WeaponsMenu.Gear2ButtonPressed
frames 3
press BuyGear2.buyGear
seconds 1
screenshot SHOT-armory-bought.png
press MainMenuManager.BackButtonPressed
seconds 1
press MainMenuManager.SettingButtonPressed
seconds 1
screenshot SHOT-settings-game.png
press SettingsTabs.ShowControls
frames 3
screenshot SHOT-settings-controls.png
press MainMenuManager.BackButtonPressed
seconds 1
press MainMenuManager.PlayButtonPressed
seconds 1
press MainMenuManager.LevelMenu
seconds 1.6
press HouseInterstitial.Close
frames 3
screenshot SHOT-level-map.png
press LevelMenu.World1buttonPressed
seconds 1.6
screenshot SHOT-world-1.png
press "LevelGrid.LoadLevel(Mission 1)"
seconds 3
screenshot SHOT-hud.png
kill 5
seconds 1.5
screenshot SHOT-won.png'

for language in "${languages[@]}"; do
    for size in "${sizes[@]}"; do
        run="$work/$language-$size"
        mkdir -p "$run"
        printf '%s\n' "${walk//SHOT/$out/$language-$size}" >"$run/walk.txt"
        echo "screens: $language $size"
        if ! SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 ${size}x24" "$bin" --script "$run/walk.txt" \
            --data-dir "$run/data" --language "$language" --screen "$size" --seed 1 >"$run/out.txt" 2>"$run/err.txt"; then
            tail -n 20 "$run/err.txt" >&2
            exit 1
        fi
    done
done
ls "$out"/*.png | wc -l | xargs echo "screens: pictures in $out:"

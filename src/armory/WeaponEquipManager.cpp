/*
 * Keeps three views of the loadout in step: the shown signs, the equipedWeapons array and the guns
 * in the player's inventory. At start the stored set goes into the array and from there to the
 * signs and the inventory. EquipUniversalButton then changes signs only, and
 * RefreshWeaponInventory reads them back into the array, rebuilds the inventory and saves. Gun
 * numbers are WeaponsEnum values 0 to 5, which are not the inventory positions that RemoveWeapon
 * takes.
 */
#include "armory/WeaponEquipManager.h"

#include <string>

#include "platform/log.h"
#include "platform/scene.h"
#include "state/WeaponsEnum.h"

namespace hm {

namespace {

// The gun's name as the logs write it ("MP5" ...), or the number for a value outside the six.
std::string GunName(int index) {
    if (index >= 0 && index < WeaponEquipManager::weaponCount)
        return std::string(WeaponsEnumName(static_cast<WeaponsEnum>(index)));
    return std::to_string(index);
}

bool ValidGun(int index) { return index >= 0 && index < WeaponEquipManager::weaponCount; }

}  // namespace

void WeaponEquipManager::Start() { StartCoroutine(ImportSavedData()); }

void WeaponEquipManager::LoadGuns() { StartCoroutine(ImportSavedData()); }

Task WeaponEquipManager::ImportSavedData() {
    co_await WaitForSeconds{0.2f};
    playerWeapons = FindPlayerWeapons();
    if (!playerWeapons) co_return;  // warned; the loadout stays as the scene shows it
    const auto loaded = InventorySaver::LoadInventory();
    for (int i = 0; i < weaponCount; ++i) equipedWeapons[static_cast<std::size_t>(i)] = loaded[static_cast<std::size_t>(i)];
    ApplyWeaponInventory();
}

PlayerWeapons* WeaponEquipManager::FindPlayerWeapons() {
    PlayerWeapons* found = nullptr;
    if (GameObject* cam = MainCamera())
        if (auto* control = cam->GetComponent<CameraControl>()) found = control->weapons();
    if (!found) {
        Log::Warning("WeaponEquipManager: the player's weapon inventory was not found (main camera, camera control "
                     "or weapon object missing); the loadout is left as it is",
                     gameObject());
        playerWeaponsObj_ = GameObject::Ref{};
        return nullptr;
    }
    // The raw pointer cannot show that its object has died, so this reference is kept beside it
    // for LivePlayerWeapons to test.
    playerWeaponsObj_ = GameObject::Ref{found->gameObject()};
    return found;
}

PlayerWeapons* WeaponEquipManager::LivePlayerWeapons(const char* operation) {
    if (playerWeapons && playerWeaponsObj_) return playerWeapons;
    playerWeapons = nullptr;
    Log::Warning(std::string("WeaponEquipManager.") + operation + ": the player's weapon inventory is not known yet",
                 gameObject());
    return nullptr;
}

// An index without a sign, or a null entry, counts as not shown, so that gun reads as unequipped.
bool WeaponEquipManager::SignShown(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= weaponEquip_txt.size()) return false;
    GameObject* sign = weaponEquip_txt[static_cast<std::size_t>(index)];
    return sign && sign->activeSelf();
}

void WeaponEquipManager::SetSign(int index, bool shown) {
    if (index < 0 || static_cast<std::size_t>(index) >= weaponEquip_txt.size()) return;
    if (GameObject* sign = weaponEquip_txt[static_cast<std::size_t>(index)]) sign->SetActive(shown);
}

bool WeaponEquipManager::CheckGunIndex(int index, const char* operation) const {
    if (ValidGun(index)) return true;
    Log::Error(std::string("WeaponEquipManager.") + operation + ": gun index " + std::to_string(index) +
                   " is outside 0 to 5",
               gameObject());
    return false;
}

void WeaponEquipManager::EquipUniversalButton(int weaponNum) {
    Log::Info("Change " + GunName(weaponNum));
    if (!CheckGunIndex(weaponNum, "EquipUniversalButton")) return;
    if (SignShown(weaponNum)) {
        // With signs 0 and 3 shown, pressing 0 hides it; pressing 3 then finds a count of 1 and
        // changes nothing.
        if (CountWeaponEquiped() < 2) return;  // the last shown sign stays
        SetSign(weaponNum, false);
    } else {
        SetSign(weaponNum, true);
    }
}

int WeaponEquipManager::CountWeaponEquiped() const {
    int count = 0;
    for (int i = 0; i < weaponCount; ++i)
        if (SignShown(i)) ++count;
    return count;
}

void WeaponEquipManager::RefreshWeaponInventory() {
    Clear_EquipedWeapons();
    // The signs must be copied before ApplyWeaponInventory runs, because that hides them all and
    // shows again only what the array holds.
    for (int i = 0; i < weaponCount; ++i) equipedWeapons[static_cast<std::size_t>(i)] = SignShown(i);
    ApplyWeaponInventory();
    // Reached even if the player was not found: the array already holds the chosen signs, so the
    // choice is still stored.
    InventorySaver::SaveEntireInventory(equipedWeapons);
}

void WeaponEquipManager::ApplyWeaponInventory() {
    if (!RemoveAllWeaponsAndSigns()) return;
    for (int i = 0; i < weaponCount; ++i)
        if (equipedWeapons[static_cast<std::size_t>(i)]) EquipWeapon(i);
}

// Looks the inventory up afresh instead of trusting the last pointer. Without a player it returns
// before touching the signs, and callers that go on to equip guns must stop on false.
bool WeaponEquipManager::RemoveAllWeaponsAndSigns() {
    playerWeapons = FindPlayerWeapons();
    if (!playerWeapons) return false;
    playerWeapons->RemoveAllWeapons();
    RemoveAllEquipSigns();
    return true;
}

void WeaponEquipManager::RemoveAllEquippedWeapons() { RemoveAllWeaponsAndSigns(); }

void WeaponEquipManager::RemoveAllEquipSigns() {
    for (GameObject* sign : weaponEquip_txt)
        if (sign) sign->SetActive(false);
}

void WeaponEquipManager::EquipWeapon(WeaponsEnum weapon) { EquipWeapon(static_cast<int>(weapon)); }

void WeaponEquipManager::EquipWeapon(int weaponEnum) {
    if (!CheckGunIndex(weaponEnum, "EquipWeapon")) return;
    // The sign is set here, but the gun itself comes from its pickup, as if the player had
    // collected it.
    SetSign(weaponEnum, true);
    const auto i = static_cast<std::size_t>(weaponEnum);
    if (i < weaponPickup_button.size() && weaponPickup_button[i]) {
        weaponPickup_button[i]->PickUpItem();
    } else {
        Log::Error("WeaponEquipManager.EquipWeapon: no weapon pickup for " + GunName(weaponEnum), gameObject());
    }
}

void WeaponEquipManager::RemoveEquipedWeapon(WeaponsEnum weapon) { RemoveEquipedWeapon(static_cast<int>(weapon)); }

void WeaponEquipManager::RemoveEquipedWeapon(int weaponEnum) {
    if (PlayerWeapons* inv = LivePlayerWeapons("RemoveEquipedWeapon"))
        inv->RemoveWeapon(WeapEnumToIndex(static_cast<WeaponsEnum>(weaponEnum)));
    if (!CheckGunIndex(weaponEnum, "RemoveEquipedWeapon")) return;
    // The equipedWeapons array and the stored set keep their old value until
    // RefreshWeaponInventory takes the signs over.
    SetSign(weaponEnum, false);
}

// Leaves the MP5 as the one equipped gun, in the inventory and on the signs; the array and the
// stored set are not changed.
void WeaponEquipManager::ResetEquips() {
    if (!RemoveAllWeaponsAndSigns()) return;
    EquipWeapon(WeaponsEnum::MP5);
}

void WeaponEquipManager::Clear_EquipedWeapons() { equipedWeapons.fill(false); }

void WeaponEquipManager::GiveAll() {
    if (PlayerWeapons* inv = LivePlayerWeapons("GiveAll")) inv->GiveAllWeaponsAndAmmo();
}

void WeaponEquipManager::ThrowGrenade() {
    if (PlayerWeapons* inv = LivePlayerWeapons("ThrowGrenade")) inv->ThrowGrenade();
}

void WeaponEquipManager::SwitchWeapon(bool isRight) {
    Log::Info("Switch Weapon");
    if (PlayerWeapons* inv = LivePlayerWeapons("SwitchWeapon")) inv->SwitchWeapon(isRight);
}

// Translates a gun number into its position in the player's inventory, for example AK48 from 3 to
// 6. The two orders differ, so a gun number must not be passed to RemoveWeapon directly.
int WeaponEquipManager::WeapEnumToIndex(WeaponsEnum weapon) {
    switch (static_cast<int>(weapon)) {
        case 0: return 5;  // MP5
        case 1: return 3;  // Pistol
        case 2: return 2;  // Knife
        case 3: return 6;  // AK48
        case 4: return 7;  // M16
        case 5: return 8;  // Sniper
        default: return -1;
    }
}

// Inverse of WeapEnumToIndex for the six guns: the MP5 goes to 5 and back. Since unknown positions
// give Knife, the result does not prove that the position was valid.
WeaponsEnum WeaponEquipManager::WeapIndexToEnum(int index) {
    switch (index) {
        case 3: return WeaponsEnum::Pistol;
        case 5: return WeaponsEnum::MP5;
        case 6: return WeaponsEnum::AK48;
        case 7: return WeaponsEnum::M16;
        case 8: return WeaponsEnum::Sniper;
        default: return WeaponsEnum::Knife;  // 2, 4 and every other position
    }
}

// Scans upwards from 0, so the result is the lowest-numbered shown gun and not the one closest to
// exceptThis. With signs 1, 4 and 5 shown and Pistol (1) excepted, it gives M16 (4).
bool WeaponEquipManager::CheckAnyWeaponEquiped(WeaponsEnum exceptThis, WeaponsEnum& nearestWeapon) const {
    for (int i = 0; i < weaponCount; ++i) {
        if (i == static_cast<int>(exceptThis)) continue;
        if (SignShown(i)) {
            nearestWeapon = static_cast<WeaponsEnum>(i);
            return true;
        }
    }
    // Knife is also a possible real result, so callers must go by the return value to tell the two
    // apart.
    nearestWeapon = WeaponsEnum::Knife;
    return false;
}

void WeaponEquipManager::Debug_ShowEquipedWeapons() const {
    for (int i = 0; i < weaponCount; ++i)
        Log::Info(GunName(i) + " = " + (equipedWeapons[static_cast<std::size_t>(i)] ? "True" : "False"));
}

}  // namespace hm

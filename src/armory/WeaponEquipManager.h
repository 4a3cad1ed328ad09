// Connects the stored equip set, the row of on-screen equip signs (one per gun) and the player's weapon
// inventory. When the scene starts it waits for the player, loads the set and gives the player exactly
// the equipped guns; its operations are bound to the mission's inventory buttons.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/fpskit.h"
#include "platform/object.h"
#include "platform/timing.h"
#include "state/InventorySaver.h"

namespace hm {

class WeaponEquipManager : public Component {
public:
    static constexpr int weaponCount = 6;
    // The equip signs, in WeaponsEnum order (at least six); a shown sign means the gun is equipped.
    std::vector<GameObject*> weaponEquip_txt;
    // The kit's weapon pickups that give each gun, in WeaponsEnum order (at least six).
    std::vector<WeaponPickup*> weaponPickup_button;

    void Start() override;

    // Waits 0.2 s for the player, then loads the stored set and applies it.
    Task ImportSavedData();
    void LoadGuns();

    void EquipUniversalButton(int weaponNum);
    int CountWeaponEquiped() const;
    void RefreshWeaponInventory();
    void ApplyWeaponInventory();
    void RemoveAllEquippedWeapons();
    void RemoveAllEquipSigns();
    void EquipWeapon(WeaponsEnum weapon);
    void EquipWeapon(int weaponEnum);
    void RemoveEquipedWeapon(WeaponsEnum weapon);
    void RemoveEquipedWeapon(int weaponEnum);
    void ResetEquips();
    void Clear_EquipedWeapons();
    void GiveAll();
    void ThrowGrenade();
    void SwitchWeapon(bool isRight);

    static int WeapEnumToIndex(WeaponsEnum weapon);
    static WeaponsEnum WeapIndexToEnum(int index);
    bool CheckAnyWeaponEquiped(WeaponsEnum exceptThis, WeaponsEnum& nearestWeapon) const;
    void Debug_ShowEquipedWeapons() const;

    // The equip set as last loaded or taken over (tests and the dump read it).
    const std::array<bool, weaponCount>& equipedSet() const { return equipedWeapons; }

private:
    // Finds the inventory through the main camera's camera control; logs a warning when it is missing.
    PlayerWeapons* FindPlayerWeapons();
    // The inventory found last, if its object still lives; logs a warning naming the operation if not.
    PlayerWeapons* LivePlayerWeapons(const char* operation);
    // Remove-all proper: false (after a warning) when the player cannot be found.
    bool RemoveAllWeaponsAndSigns();
    bool SignShown(int index) const;
    void SetSign(int index, bool shown);
    bool CheckGunIndex(int index, const char* operation) const;

    PlayerWeapons* playerWeapons = nullptr;
    GameObject::Ref playerWeaponsObj_;
    std::array<bool, weaponCount> equipedWeapons{};
};

}  // namespace hm

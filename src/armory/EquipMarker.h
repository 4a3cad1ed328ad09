// The common behaviour of the equip panel's markers: each one locks or unlocks its equip button from
// the ownership flag the shop writes, once, when it starts, and can show that its item is equipped.
#pragma once

#include <string>

#include "platform/object.h"
#include "platform/ui.h"

namespace hm {

class EquipMarker : public Component {
public:
    GameObject* LockImage = nullptr;    // lock picture over the equip button
    GameObject* EquipedText = nullptr;  // the equipped marker
    Button* GunButton = nullptr;
    int IsGunEquiped = 0;               // the ownership flag as read at start (the bought state)

    void Start() override;
    void ShowEquipedText();

    const std::string& flagKey() const { return flagKey_; }

protected:
    explicit EquipMarker(std::string flagKey) : flagKey_(std::move(flagKey)) {}
    // Whether an unowned item shows its lock and disables its button (gun 2 leaves the scene's state).
    virtual bool LocksWhenNotOwned() const { return true; }
    virtual bool ShowsEquipedText() const { return true; }

private:
    std::string flagKey_;
};

}  // namespace hm

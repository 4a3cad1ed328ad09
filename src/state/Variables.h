// The game variables: the player's progress that outlives a scene and the app (money, the money earned in
// the running mission, health packs, grenades, camera-look settings, a few character statistics).
//
// The fields are declared once, in HM_VARIABLES_FIELDS below, in their save order. The struct's static
// fields and the field table that SavedVariables walks are both generated from that list, so a field
// added there is saved and loaded under its own name with no other change. The field names are the
// preference keys.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/math.h"

// X(type, name, initial value), in declaration (and save) order.
#define HM_VARIABLES_FIELDS(X)                 \
    X(float, volumeMusic, 1.0f)                \
    X(float, volumeSFX, 1.0f)                  \
    X(int, playerExpereience, 0)               \
    X(int, playerMoney, 0)                     \
    X(int, playerMoneyGained, 0)               \
    X(int, playerExpereinceTillNextLevel, 100) \
    X(int, playerLevel, 1)                     \
    X(int, totalHealthPacks, 3)                \
    X(int, totalGernades, 3)                   \
    X(std::string, playerName, "")             \
    X(float, moveSpeed, 1.0f)                  \
    X(float, attackSpeed, 3.0f)                \
    X(float, SensitivityValue, 0.0f)           \
    X(float, SmoothnessValue, 0.0f)            \
    X(float, newData, 0.0f)

namespace hm {

// The kinds of field the save store tells apart. Float, Int and String are stored; the others up to
// Vector3List are known but not storable; Other is any type beyond these.
enum class FieldType {
    Float, Int, String,
    Bool, Double, Vector2, Vector3,
    IntList, BoolList, FloatList, StringList, DoubleList, Vector2List, Vector3List,
    Other
};

template <class T>
constexpr FieldType FieldTypeOf() {
    if constexpr (std::is_same_v<T, float>) return FieldType::Float;
    else if constexpr (std::is_same_v<T, int>) return FieldType::Int;
    else if constexpr (std::is_same_v<T, std::string>) return FieldType::String;
    else if constexpr (std::is_same_v<T, bool>) return FieldType::Bool;
    else if constexpr (std::is_same_v<T, double>) return FieldType::Double;
    else if constexpr (std::is_same_v<T, Vec2>) return FieldType::Vector2;
    else if constexpr (std::is_same_v<T, Vec3>) return FieldType::Vector3;
    else if constexpr (std::is_same_v<T, std::vector<int>>) return FieldType::IntList;
    else if constexpr (std::is_same_v<T, std::vector<bool>>) return FieldType::BoolList;
    else if constexpr (std::is_same_v<T, std::vector<float>>) return FieldType::FloatList;
    else if constexpr (std::is_same_v<T, std::vector<std::string>>) return FieldType::StringList;
    else if constexpr (std::is_same_v<T, std::vector<double>>) return FieldType::DoubleList;
    else if constexpr (std::is_same_v<T, std::vector<Vec2>>) return FieldType::Vector2List;
    else if constexpr (std::is_same_v<T, std::vector<Vec3>>) return FieldType::Vector3List;
    else return FieldType::Other;
}

// One field of a record of static fields: its name, its kind, its type's full name as declared, whether
// it is public, and access to the field itself (of the C++ type that `type` names).
struct FieldInfo {
    std::string_view name;
    FieldType type = FieldType::Other;
    std::string_view typeName;
    bool isPublic = true;
    void* address = nullptr;

    template <class T>
    T& As() const {
        return *static_cast<T*>(address);
    }
};

// Makes the descriptor of a static field `name` of type `T`.
template <class T>
constexpr FieldInfo MakeFieldInfo(std::string_view name, std::string_view typeName, T* address,
                                  bool isPublic = true) {
    return FieldInfo{name, FieldTypeOf<T>(), typeName, isPublic, address};
}

// A field-table row for the X-macro lists: HM_FIELD_INFO(Holder, type, name).
#define HM_FIELD_INFO(holder, type, name) ::hm::MakeFieldInfo<type>(#name, #type, &holder::name)

class Variables {
public:
    Variables() = delete;

#define HM_DECLARE_VARIABLE(type, name, init) static inline type name = init;
    HM_VARIABLES_FIELDS(HM_DECLARE_VARIABLE)
#undef HM_DECLARE_VARIABLE

    // Every field of Variables in declaration order (the table SavedVariables walks).
    static std::span<const FieldInfo> Fields();

    // Puts every field back to its initial value (a new process's state; for tests and tools).
    static void ResetToInitialValues();
};

}  // namespace hm

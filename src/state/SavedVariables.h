// The save store: copies every field of Variables to and from the preference store, each under a key
// equal to its field name (or, for save slot N, the field name followed by the decimal text of N), in
// the store's slot for the field's type. The saved-data flag is the int "savedVariable" (slot N:
// "savedVariable" followed by N) = 1.
//
// It walks the field table of Variables, so it names no variable itself. A save always writes every
// field; writes of unchanged values cost no allocation and no storage work (the preference store keeps
// them in memory and flushes changes on its own).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "state/Variables.h"

namespace hm {

class SavedVariables {
public:
    SavedVariables() = delete;

    // What a save wrote and how many changes the preference store had seen just after: a save of the
    // same values over a store unchanged since would change nothing.
    class Memo {
    public:
        bool Holds(std::span<const FieldInfo> fields) const;
        void Take(std::span<const FieldInfo> fields);

    private:
        struct Kept {
            std::uint32_t bits = 0;  // a float's bit pattern, an int
            std::string text;
        };
        std::vector<Kept> kept_;
        std::uint64_t changes_ = 0;
        bool taken_ = false;
    };

    // Writes every field under its plain key, then "savedVariable" = 1.
    static void SaveVariables();
    // The same, unless it would change nothing since the save that `memo` remembers (a save every frame).
    static void SaveVariables(Memo& memo);
    // Writes every field under its key for save slot `index`, then "savedVariable<index>" = 1.
    static void SaveVariables(int index);
    // When "savedVariable" is 1, overwrites every field from its plain key (absent keys give 0, 0.0 or
    // empty text); otherwise logs the no-data warning and changes nothing.
    static void Load();
    // The same for save slot `index`; also logs the flag value it read.
    static void Load(int index);
    // Deletes every key of the preference store (not only these); the fields in memory keep their values.
    static void DeleteAll();
    // A new list of every field of Variables, in declaration order.
    static std::vector<FieldInfo> ReturnType();

    // The walk itself, over any table of fields (the operations above pass the table of Variables).
    // `slot` empty: the plain keys.
    static void SaveFields(std::span<const FieldInfo> fields, std::optional<int> slot);
    static void LoadFields(std::span<const FieldInfo> fields, std::optional<int> slot);
};

}  // namespace hm

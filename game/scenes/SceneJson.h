#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/Color.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Math.h"

namespace engine {
struct Sprite;
}

/// Reading scene settings from JSON into structs whose members carry their defaults: a member
/// is replaced only when its key is present with a value of the right kind; a value of the wrong
/// kind keeps the default and logs one line naming `where` and the key.
namespace SceneJson {

/// `where` names the file and object for log lines ("scene/play.json: field").
struct Reader {
    const nlohmann::json& j;
    std::string where;

    /// The member object `key` (an empty object when absent or not an object, logged if present).
    Reader Child(std::string_view key) const;
    /// True when `key` is present.
    bool Has(std::string_view key) const;

    void Read(std::string_view key, float& out) const;
    void Read(std::string_view key, int& out) const;
    void Read(std::string_view key, bool& out) const;
    void Read(std::string_view key, std::string& out) const;
    /// [x, y]
    void Read(std::string_view key, engine::Vec2& out) const;
    /// [x, y, z]
    void Read(std::string_view key, engine::Vec3& out) const;
    /// "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] with channels 0..1.
    void Read(std::string_view key, engine::Color& out) const;
    /// An array of strings.
    void Read(std::string_view key, std::vector<std::string>& out) const;
    /// An array of whole numbers.
    void Read(std::string_view key, std::vector<int>& out) const;
    /// A sprite by its manifest name (decoded now); a missing sprite keeps the default.
    void Read(std::string_view key, std::shared_ptr<engine::Sprite>& out) const;

    /// Reads each field of `list` (VX_FIELDS) into `obj` under its key, as Read does.
    template <class T, class List>
    void ReadFields(T& obj, const List& list) const {
        engine::ForEachField(
            list, [&](const auto& field) { Read(field.name, std::invoke(field.get, obj)); });
    }

    /// Logs one line "<where>: <key>: <problem>".
    void Problem(std::string_view key, std::string_view problem) const;
};

/// The empty object that Child returns for an absent member.
const nlohmann::json& EmptyObject();

}  // namespace SceneJson

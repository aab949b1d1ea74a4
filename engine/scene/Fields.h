#pragma once
#include <cstddef>
#include <functional>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

/// Field lists: a class's fields named once, for the state dump and the settings readers.
///
///     VX_FIELDS(Gun, isFiring, delayFiring)
///
/// is a std::tuple of engine::Field whose keys are the members' own names ("isFiring"). A
/// member may be a data member or a const member function taking no arguments; a field whose
/// key is not a member's name is written out as `engine::Field{"key", getter}`, the getter
/// being anything std::invoke can call with the object.
namespace engine {

template <class Get>
struct Field {
    const char* name;
    Get get;
};
template <class Get>
Field(const char*, Get) -> Field<Get>;

/// Calls `f(field)` for each field of `list` (a std::tuple of Field), in list order.
template <class List, class F>
void ForEachField(const List& list, F&& f) {
    std::apply([&f](const auto&... field) { (f(field), ...); }, list);
}

/// Sets `out[key]` to each field's value in `obj`; other members of `out` stay.
template <class T, class List>
void DumpFields(nlohmann::json& out, const T& obj, const List& list) {
    ForEachField(list, [&](const auto& field) { out[field.name] = std::invoke(field.get, obj); });
}

/// The same with each value shown as `show(value)` gives it: a label's text for a label, whether
/// a pointer is set, a state's name.
template <class T, class List, class Show>
void DumpFields(nlohmann::json& out, const T& obj, const List& list, const Show& show) {
    ForEachField(list, [&](const auto& field) {
        out[field.name] = std::invoke(show, std::invoke(field.get, obj));
    });
}

namespace detail {
template <class To, class ToList, class From, class FromList, std::size_t... I>
void CopyFieldsAt(To& to, const ToList& toList, const From& from, const FromList& fromList,
                  std::index_sequence<I...> /*places*/) {
    ((std::invoke(std::get<I>(toList).get, to) = std::invoke(std::get<I>(fromList).get, from)),
     ...);
}
}  // namespace detail

/// Sets each field of `to` (listed by `toList`) to the field at the same place of `fromList` in
/// `from`: for two classes whose members share their names, listed once by a macro over the
/// class.
template <class To, class ToList, class From, class FromList>
void CopyFields(To& to, const ToList& toList, const From& from, const FromList& fromList) {
    static_assert(std::tuple_size_v<ToList> == std::tuple_size_v<FromList>);
    detail::CopyFieldsAt(to, toList, from, fromList,
                         std::make_index_sequence<std::tuple_size_v<ToList>>{});
}

}  // namespace engine

// VX_FIELDS(Class, a, b, ...) -> std::tuple{engine::Field{"a", &Class::a}, ...}: each name is
// stringised and turned into a member pointer. Each rescan of VX_FIELDS_EXPAND takes one member
// further; its 64 rescans are more than any class lists.
#define VX_FIELDS(Class, ...)                                \
    std::tuple {                                             \
        VX_FIELDS_EXPAND(VX_FIELDS_EACH(Class, __VA_ARGS__)) \
    }
#define VX_FIELDS_EACH(Class, member, ...)               \
    ::engine::Field{#member, &Class::member} __VA_OPT__( \
        , VX_FIELDS_AGAIN VX_FIELDS_PARENS(Class, __VA_ARGS__))
#define VX_FIELDS_AGAIN() VX_FIELDS_EACH
#define VX_FIELDS_PARENS ()
#define VX_FIELDS_EXPAND(...) \
    VX_FIELDS_EXPAND16(VX_FIELDS_EXPAND16(VX_FIELDS_EXPAND16(VX_FIELDS_EXPAND16(__VA_ARGS__))))
#define VX_FIELDS_EXPAND16(...) \
    VX_FIELDS_EXPAND4(VX_FIELDS_EXPAND4(VX_FIELDS_EXPAND4(VX_FIELDS_EXPAND4(__VA_ARGS__))))
#define VX_FIELDS_EXPAND4(...) \
    VX_FIELDS_EXPAND1(VX_FIELDS_EXPAND1(VX_FIELDS_EXPAND1(VX_FIELDS_EXPAND1(__VA_ARGS__))))
#define VX_FIELDS_EXPAND1(...) __VA_ARGS__

#pragma once
// Each component class describes itself once: the operations that controls, animation events and
// scripts call by name, and the fields that scripts, logs and debug views read by name.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/value.h"

namespace rr {

class Component;
class Material;

struct OpDesc {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const Value&)> call;
};

/// Reference fields point at scene objects or their components, one or an array of them.
enum class RefKind { None, Single, Array };

struct FieldDesc {
    std::string name;
    std::function<Value(const Component&)> get;
    std::function<void(Component&, const Value&)> set;  // empty when read-only
    RefKind refKind = RefKind::None;
    /// Reference fields only: points the field at `objects` (one, or the array's elements in order);
    /// false with `error` set when an object lacks the component the field wants.
    std::function<bool(Component&, const std::vector<GameObject*>& objects, std::string& error)> bind;
    std::function<bool(const Component&)> isSet;
    /// Material fields only: gives the field a look. Such a field reads as its material's name.
    std::function<void(Component&, const std::shared_ptr<Material>&)> setMaterial;
};

class ClassDesc {
public:
    ClassDesc(std::string name, const ClassDesc* base) : name_(std::move(name)), base_(base) {}
    const std::string& name() const { return name_; }
    const ClassDesc* base() const { return base_; }
    /// Looks through this class and its bases.
    const FieldDesc* field(std::string_view name) const;
    /// The operation of this name whose argument presence matches (`hasArg`); bases searched too.
    const OpDesc* op(std::string_view name, bool hasArg) const;
    bool hasOpNamed(std::string_view name) const;
    /// Every field of this class and its bases, bases first.
    std::vector<const FieldDesc*> allFields() const;
    std::vector<const OpDesc*> allOps() const;
    bool inCategory(std::string_view category) const;

    std::vector<FieldDesc> fields;
    std::vector<OpDesc> ops;
    /// Adds a component of this class to an object; empty for classes that need constructor arguments.
    std::function<Component&(GameObject&)> create;
    /// The uses a class is offered for by name, e.g. the builders that create components from data.
    std::vector<std::string> categories;

private:
    std::string name_;
    const ClassDesc* base_;
};

namespace detail {
/// How a reference member binds to scene objects; defined in object.h, where objects are complete.
template <class M>
struct RefTraits;

template <class M>
Value toValue(const M& m) {
    if constexpr (std::is_same_v<M, bool>) return m;
    else if constexpr (std::is_enum_v<M>) return int(m);
    else if constexpr (std::is_integral_v<M>) return int(m);
    else if constexpr (std::is_floating_point_v<M>) return float(m);
    else if constexpr (std::is_convertible_v<M, std::string>) return std::string(m);
    else if constexpr (std::is_same_v<M, Vec3>) return m;
    else if constexpr (std::is_convertible_v<M, Ref<GameObject>>) return Ref<GameObject>(m);
    else static_assert(sizeof(M) == 0, "field type has no Value form");
}
template <class M>
bool fromValue(const Value& v, M& out) {
    if constexpr (std::is_same_v<M, bool>) {
        auto c = convertArg(v, ArgKind::Bool);
        if (c) out = std::get<bool>(*c);
        return bool(c);
    } else if constexpr (std::is_enum_v<M> || std::is_integral_v<M>) {
        auto c = convertArg(v, ArgKind::Int);
        if (c) out = M(std::get<int>(*c));
        return bool(c);
    } else if constexpr (std::is_floating_point_v<M>) {
        auto c = convertArg(v, ArgKind::Float);
        if (c) out = M(std::get<float>(*c));
        return bool(c);
    } else if constexpr (std::is_same_v<M, std::string>) {
        auto c = convertArg(v, ArgKind::String);
        if (c) out = std::get<std::string>(*c);
        return bool(c);
    } else if constexpr (std::is_same_v<M, Vec3>) {
        if (auto* p = std::get_if<Vec3>(&v)) out = *p;
        return std::holds_alternative<Vec3>(v);
    } else {
        return false;
    }
}
template <class A>
constexpr ArgKind argKindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) return ArgKind::Int;
    else if constexpr (std::is_floating_point_v<D>) return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) return ArgKind::String;
    else return ArgKind::Object;
}
template <class A>
decltype(auto) argFrom(const Value& v) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>) return std::get<bool>(v);
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) return D(std::get<int>(v));
    else if constexpr (std::is_floating_point_v<D>) return D(std::get<float>(v));
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
        return std::get<std::string>(v);
    else if constexpr (std::is_same_v<D, GameObject*>) return std::get<Ref<GameObject>>(v).get();
    else return std::get<Ref<GameObject>>(v);
}
}  // namespace detail

/// Fills a ClassDesc from a component's static `describe` function.
template <class T>
class Describer {
public:
    explicit Describer(ClassDesc& d) : d_(d) {}

    /// A data member, readable and writable by name.
    template <class M>
    Describer& field(std::string name, M T::*member) {
        FieldDesc f;
        f.name = std::move(name);
        f.get = [member](const Component& c) { return detail::toValue(static_cast<const T&>(c).*member); };
        f.set = [member](Component& c, const Value& v) { detail::fromValue(v, static_cast<T&>(c).*member); };
        d_.fields.push_back(std::move(f));
        return *this;
    }
    /// A reference to a scene object or one of its components (`Ref<GameObject>`, `Ref<Image>`), or a
    /// `std::vector` of them; scene builders fill these by object name (see wiring.h).
    template <class M>
    Describer& ref(std::string name, M T::*member) {
        using Tr = detail::RefTraits<M>;
        FieldDesc f;
        f.name = std::move(name);
        f.refKind = Tr::kind;
        f.get = [member](const Component& c) { return Tr::toValue(static_cast<const T&>(c).*member); };
        f.bind = [member](Component& c, const std::vector<GameObject*>& objs, std::string& err) {
            return Tr::bind(static_cast<T&>(c).*member, objs, err);
        };
        f.isSet = [member](const Component& c) { return Tr::isSet(static_cast<const T&>(c).*member); };
        d_.fields.push_back(std::move(f));
        return *this;
    }
    /// A computed, read-only field.
    template <class F>
    Describer& get(std::string name, F getter) {
        FieldDesc f;
        f.name = std::move(name);
        f.get = [getter](const Component& c) { return detail::toValue(getter(static_cast<const T&>(c))); };
        d_.fields.push_back(std::move(f));
        return *this;
    }
    /// A field read and written through accessors, for values whose writes must go through a setter
    /// (clamping, change notifications).
    template <class G, class S>
    Describer& prop(std::string name, G getter, S setter) {
        FieldDesc f;
        f.name = std::move(name);
        f.get = [getter](const Component& c) { return detail::toValue(getter(static_cast<const T&>(c))); };
        f.set = [getter, setter](Component& c, const Value& v) {
            auto m = getter(static_cast<const T&>(c));
            if (detail::fromValue(v, m)) setter(static_cast<T&>(c), m);
        };
        d_.fields.push_back(std::move(f));
        return *this;
    }
    /// A `MaterialRef` member: builders give it a material by name, and it reads as that name.
    template <class M>
    Describer& material(std::string name, M T::*member) {
        FieldDesc f;
        f.name = std::move(name);
        f.get = [member](const Component& c) -> Value {
            const auto& m = static_cast<const T&>(c).*member;
            return m ? Value(m->name()) : Value(std::string());
        };
        f.setMaterial = [member](Component& c, const std::shared_ptr<Material>& m) { static_cast<T&>(c).*member = m; };
        d_.fields.push_back(std::move(f));
        return *this;
    }
    /// Offers the class by name for `category` (see ClassDesc::categories).
    Describer& category(std::string category) {
        d_.categories.push_back(std::move(category));
        return *this;
    }
    Describer& op(std::string name, void (T::*fn)()) {
        d_.ops.push_back({std::move(name), ArgKind::None, [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    /// An operation given by a callable, for classes whose operations come from a table of names.
    Describer& op(std::string name, ArgKind arg, std::function<void(T&, const Value&)> fn) {
        d_.ops.push_back({std::move(name), arg, [fn = std::move(fn)](Component& c, const Value& v) {
                              fn(static_cast<T&>(c), v);
                          }});
        return *this;
    }
    template <class A>
    Describer& op(std::string name, void (T::*fn)(A)) {
        d_.ops.push_back({std::move(name), detail::argKindOf<A>(), [fn](Component& c, const Value& v) {
                              (static_cast<T&>(c).*fn)(detail::argFrom<A>(v));
                          }});
        return *this;
    }

private:
    ClassDesc& d_;
};

template <class T, class Base>
ClassDesc buildClassDesc(const char* name) {
    ClassDesc d(name, &Base::staticClass());
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        d.create = [](auto& go) -> Component& { return go.template addComponent<T>(); };
    Describer<T> w(d);
    T::describe(w);
    return d;
}

/// Every class described with RR_DESCRIBE, by name. A class registers when its description is first
/// built, and RR_DESCRIBE builds it while the program starts, so an object file that is linked in is
/// enough (the game's libraries are linked whole for this).
class ClassRegistry {
public:
    /// Keeps `desc` for the life of the program and returns the kept one.
    static const ClassDesc& add(ClassDesc desc);
    /// The class of this name offered for `category`, or null.
    static const ClassDesc* find(std::string_view name, std::string_view category);
    /// The classes offered for `category`, sorted by name.
    static std::vector<const ClassDesc*> inCategory(std::string_view category);
};

}  // namespace rr

/// Declares the description hooks of a component class. Put in the class body.
#define RR_COMPONENT(Class)                                                         \
public:                                                                             \
    static const ::rr::ClassDesc& staticClass();                                    \
    const ::rr::ClassDesc& classDesc() const override { return staticClass(); }     \
    static void describe(::rr::Describer<Class>& d);                                \
                                                                                    \
private:

/// Defines the description of a component class; the body fills `d`. Put in the source file.
#define RR_DESCRIBE(Class, Base)                                                                   \
    const ::rr::ClassDesc& Class::staticClass() {                                                  \
        static const ::rr::ClassDesc& desc =                                                       \
            ::rr::ClassRegistry::add(::rr::buildClassDesc<Class, Base>(#Class));                  \
        return desc;                                                                               \
    }                                                                                              \
    namespace {                                                                                    \
    [[maybe_unused]] const ::rr::ClassDesc& rrRegistered##Class = Class::staticClass();            \
    }                                                                                              \
    void Class::describe([[maybe_unused]] ::rr::Describer<Class>& d)

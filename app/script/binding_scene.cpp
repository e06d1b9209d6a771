// Built-ins of the scene structure: solids, primitives, their instances and groups, bounds and
// names. Every handle they return is remembered with its kind, and every handle they are given
// must be one of the kinds the operation accepts.
#include "binding_internal.h"

#include "fotrel/scene.h"

#include <cstring>

namespace script::binding {

namespace {

// A set with one bit: Object is 0 in HandleKind, giving 1. GroupKinds below joins bits 3 to 6,
// giving 8 + 16 + 32 + 64 = 120.
constexpr KindSet ObjectKinds = kind_bit(HandleKind::Object);
// The renderer shares any group by its own kind.
constexpr KindSet GroupKinds = kind_bit(HandleKind::LightGroup) | kind_bit(HandleKind::ReflectGroup) |
                               kind_bit(HandleKind::RefractGroup) | kind_bit(HandleKind::DiffuseGroup);

// A group begin on an object or light handle: returns the group's handle.
template <SceneGroup *(*operation)(void *), KindSet kinds, HandleKind made>
T_TREE group_begin(BuiltinCall &call)
{
    void *handle;
    // On a refused handle the error is already reported and no group is opened. A null handle
    // passes the check and reaches the operation.
    if (!handle_arg(call, 0, kinds, handle))
        return value_none();
    SceneGroup *group = operation(handle);
    // Stored under the kind of group made, not the kind of handle given, because the instance
    // built-ins check for a group kind.
    remember(group, made);
    return value_handle(group);
}

// The operation and its accepted kinds are fixed at compile time, so a built-in of this form is
// one line. The operation runs only when the handle passes the check.
template <void (*operation)(void *), KindSet kinds>
T_TREE handle_call(BuiltinCall &call)
{
    void *handle;
    if (handle_arg(call, 0, kinds, handle))
        operation(handle);
    return value_none();
}

// No handle is passed, so which block gets closed depends on the renderer's own state.
template <void (*operation)()>
T_TREE plain_call(BuiltinCall &)
{
    operation();
    return value_none();
}

// The kinds that read a model file named by their "name" parameter.
bool reads_model_file(const char *kind)
{
    // The comparison is exact, so "DXF" is not treated as a model file and its "name" value is
    // passed on unresolved.
    for (const char *model : {"mode", "dxf", "vni"})
        if (std::strcmp(kind, model) == 0)
            return true;
    return false;
}

} // namespace

T_TREE bind_bound(BuiltinCall &call)
{
    RiBound(call.arg_slots[0].f);
    return value_none();
}

T_TREE bind_solid_begin(BuiltinCall &call)
{
    const char *type = text_arg(call, 0);
    // Without a type text no solid is opened, and the script gets no value instead of a handle.
    if (!type)
        return value_none();
    SceneNode *solid = RiSolidBegin(type);
    remember(solid, HandleKind::Object);
    return value_handle(solid);
}

T_TREE bind_primitive(BuiltinCall &call)
{
    const char *kind;
    ParamPairs params;
    if (!name_and_pairs(call, kind, params))
        return value_none();
    // Declared outside the if because resolve_file_names makes the pairs point into it; it must
    // live until RiPrimitiveV has returned. For a script "scenes/main", the name "car.dxf" becomes
    // "scenes/car.dxf", while "/car.dxf" stays as it is.
    ScriptFileNames files;
    if (kind && reads_model_file(kind))
        resolve_file_names(call, params, {"name"}, files);
    // A call without arguments gets here too, with a null kind and an empty list.
    SceneNode *primitive = RiPrimitiveV(kind, params.pairs);
    remember(primitive, HandleKind::Object);
    return value_handle(primitive);
}

T_TREE bind_solid_instance(BuiltinCall &call)
{
    void *object = nullptr; // without arguments: the null object, which instances nothing
    // The empty test must come first, since handle_arg reports a missing slot as a parameter
    // error.
    if (!call.arg_slots.empty() && !handle_arg(call, 0, ObjectKinds, object))
        return value_none();
    SceneInstance *instance = RiSolidInstance(object);
    remember(instance, HandleKind::Instance);
    return value_handle(instance);
}

T_TREE bind_light_begin(BuiltinCall &call)
{
    // The only group made from a light; the three below take an object handle instead.
    return group_begin<RiLightBegin, kind_bit(HandleKind::Light), HandleKind::LightGroup>(call);
}
T_TREE bind_reflect_begin(BuiltinCall &call)
{
    return group_begin<RiReflectBegin, ObjectKinds, HandleKind::ReflectGroup>(call);
}
T_TREE bind_refract_begin(BuiltinCall &call)
{
    return group_begin<RiRefractBegin, ObjectKinds, HandleKind::RefractGroup>(call);
}
T_TREE bind_diffuse_begin(BuiltinCall &call)
{
    return group_begin<RiDiffuseBegin, ObjectKinds, HandleKind::DiffuseGroup>(call);
}

// Any of the four group kinds passes in these three instance calls, so a reflect group is accepted
// here too, but a solid, a light or an attribute record is refused.
T_TREE bind_light_instance(BuiltinCall &call) { return handle_call<RiLightInstance, GroupKinds>(call); }
T_TREE bind_reflect_instance(BuiltinCall &call) { return handle_call<RiReflectInstance, GroupKinds>(call); }
T_TREE bind_refract_instance(BuiltinCall &call) { return handle_call<RiRefractInstance, GroupKinds>(call); }
T_TREE bind_primitive_begin(BuiltinCall &call) { return handle_call<RiPrimitiveBegin, ObjectKinds>(call); }

T_TREE bind_solid_end(BuiltinCall &call) { return plain_call<RiSolidEnd>(call); }
T_TREE bind_primitive_end(BuiltinCall &call) { return plain_call<RiPrimitiveEnd>(call); }
T_TREE bind_light_end(BuiltinCall &call) { return plain_call<RiLightEnd>(call); }
T_TREE bind_reflect_end(BuiltinCall &call) { return plain_call<RiReflectEnd>(call); }
T_TREE bind_refract_end(BuiltinCall &call) { return plain_call<RiRefractEnd>(call); }
T_TREE bind_diffuse_end(BuiltinCall &call) { return plain_call<RiDiffuseEnd>(call); }

T_TREE bind_radiosity(BuiltinCall &call)
{
    RiRadiosity(static_cast<short>(call.arg_slots[0].integer), call.arg_slots[1].f[0]);
    return value_none();
}

T_TREE bind_attribute_instance(BuiltinCall &call)
{
    // Accepts handles from bind_attribute_begin, and only those given out since the last Begin,
    // because begin_render clears the registry.
    return handle_call<RiAttributeInstance, kind_bit(HandleKind::Attributes)>(call);
}

T_TREE bind_regist_name(BuiltinCall &call)
{
    const char *name = text_arg(call, 0);
    void *handle;
    // The name is checked first, so a bad name reports one error and the handle is not examined.
    // AnyKind lifts the limit on the kind only: a handle that is not null must still be one the
    // binding remembers.
    if (name && handle_arg(call, 1, AnyKind, handle))
        RiRegistName(name, handle);
    return value_none();
}

} // namespace script::binding

// Built-ins that bind shaders by name and create light sources: a name followed by a parameter
// list, passed to the renderer's array form of the operation.
#include "binding_internal.h"

#include "fotrel/shaders.h"

namespace script::binding {

namespace {

using NamedOperation = void (*)(const char *name, const RiParam *params);
using LightOperation = t_raylight *(*)(const char *name, const RiParam *params);

// The parameters of built-in shaders that name image files.
constexpr std::initializer_list<const char *> FileParameters = {"mapname", "marks", "slidename"};

// name [parameter value]...
template <NamedOperation operation>
T_TREE named_call(BuiltinCall &call)
{
    // Both variables are filled by name_and_pairs, so neither may be read before it has returned
    // true.
    const char *name;
    ParamPairs params;
    // On false the renderer is never called and the script gets the empty value. FUNC_VANTELO lets
    // through either no arguments or an odd number: with three, slot 0 is the shader name, slot 1
    // a parameter name and slot 2 its value.
    if (!name_and_pairs(call, name, params))
        return value_none();
    // Stays in scope across the renderer call, so anything the pairs may refer to in it is still
    // alive there.
    ScriptFileNames files;
    // Has to run before the operation, which receives the pairs as they stand after this step.
    resolve_file_names(call, params, FileParameters, files);
    operation(name, params.pairs);
    return value_none();
}

// name [parameter value]... returning the light's handle.
template <LightOperation operation>
T_TREE light_call(BuiltinCall &call)
{
    const char *name;
    ParamPairs params;
    if (!name_and_pairs(call, name, params))
        return value_none();
    ScriptFileNames files;
    resolve_file_names(call, params, FileParameters, files);
    t_raylight *light = operation(name, params.pairs);
    // Recording the handle as a Light is what lets Illuminate and the Lig block accept it later. A
    // null handle is not recorded, and the next Begin empties the record.
    remember(light, HandleKind::Light);
    return value_handle(light);
}

} // namespace

T_TREE bind_imager(BuiltinCall &call) { return named_call<RiImagerV>(call); }
T_TREE bind_light_source(BuiltinCall &call) { return light_call<RiLightSourceV>(call); }
T_TREE bind_volume_light_source(BuiltinCall &call) { return light_call<RiVolumeLightSourceV>(call); }

T_TREE bind_illuminate(BuiltinCall &call)
{
    void *light;
    // The row's form "s i" guarantees two slots here. A handle that is refused skips the renderer
    // call, but the built-in still returns normally.
    if (handle_arg(call, 0, kind_bit(HandleKind::Light), light))
        RiIlluminate(light, static_cast<short>(call.arg_slots[1].integer));
    return value_none();
}

// The renderer operation is a template argument, so each binding is a plain function that fits the
// table's function pointer.
T_TREE bind_texture(BuiltinCall &call) { return named_call<RiTextureV>(call); }
T_TREE bind_hit(BuiltinCall &call) { return named_call<RiHitV>(call); }
T_TREE bind_surface(BuiltinCall &call) { return named_call<RiSurfaceV>(call); }
T_TREE bind_atmosphere(BuiltinCall &call) { return named_call<RiAtmosphereV>(call); }
T_TREE bind_interior(BuiltinCall &call) { return named_call<RiInteriorV>(call); }
T_TREE bind_exterior(BuiltinCall &call) { return named_call<RiExteriorV>(call); }
T_TREE bind_deformation(BuiltinCall &call) { return named_call<RiDeformationV>(call); }
T_TREE bind_displacement(BuiltinCall &call) { return named_call<RiDisplacementV>(call); }
T_TREE bind_reduce_shadow(BuiltinCall &call) { return named_call<RiReduceShadowV>(call); }
T_TREE bind_reduce_reflect(BuiltinCall &call) { return named_call<RiReduceReflectV>(call); }
T_TREE bind_reduce_refract(BuiltinCall &call) { return named_call<RiReduceRefractV>(call); }
T_TREE bind_reduce_diffuse(BuiltinCall &call) { return named_call<RiReduceDiffuseV>(call); }
T_TREE bind_mapping_coordinates(BuiltinCall &call) { return named_call<RiMappingCoordinatesV>(call); }
T_TREE bind_painter(BuiltinCall &call) { return named_call<RiPainterV>(call); }
T_TREE bind_meta_weight(BuiltinCall &call) { return named_call<RiMetaWeightV>(call); }
T_TREE bind_background(BuiltinCall &call) { return named_call<RiBackGroundV>(call); }

} // namespace script::binding

// What the binding's files share: the handle registry, the records the binding keeps of the
// scene, the helpers that turn argument slots into the renderer's argument forms, and the
// binding function of every row of the built-in table.
#pragma once

#include <initializer_list>
#include <string>

#include "binding.h"
#include "interpreter.h"

#include "fotrel/params.h"

namespace script::binding {

// --- the binding's own state (binding_state.cpp) ---

/// A set of handle kinds, one bit per HandleKind.
using KindSet = unsigned;
constexpr KindSet kind_bit(HandleKind kind) { return 1u << static_cast<unsigned>(kind); }
inline constexpr KindSet AnyKind = ~0u;

/// Remembers a handle the renderer returned (null is not remembered).
void remember(void *handle, HandleKind kind);
/// Whether `handle` was returned since the last reset with one of `kinds`.
bool known(const void *handle, KindSet kinds);

/// The record the Display, Format and CropWindow built-ins update.
DisplayRecord &display();
void set_world_ended();
/// RiBegin(mode) with what the binding keeps about it: every handle and record is forgotten and
/// the preview mode ("pri") is noted.
void begin_render(const char *mode);
/// Whether the renderer runs in preview mode, where every display becomes a memory display.
bool preview_mode();
/// A problem found by the seam: the next status word the seam reports is -1.
void raise_seam_error();
bool take_seam_error();

// --- argument helpers (binding_params.cpp) ---

/// The text of a string slot; null for a handle or any other slot.
const char *slot_text(const ArgSlot &slot);
/// The text of slot `index`; reports the parameter error and returns null when it is not a text.
const char *text_arg(BuiltinCall &call, int index);
/// The handle of slot `index` when it is null or a handle of one of `kinds`; else reports the
/// parameter error and returns false.
bool handle_arg(BuiltinCall &call, int index, KindSet kinds, void *&handle);

/// The pairs of a parameter list: the parameter names must be texts; a parameter the renderer
/// reads as a text must have a text value.
struct ParamPairs {
    RiParam pairs[SlotsMax / 2 + 1] = {};
    int count = 0;
};
/// Builds the pairs from slots 1, 2, ... of the call; false after reporting the parameter error.
bool param_pairs(BuiltinCall &call, ParamPairs &out);
/// The name and pairs of a parameter-list call. A call without arguments is legal: its name is
/// null and its list empty, and the renderer decides what that means (`Texture` alone empties
/// the texture list). False after reporting the parameter error.
bool name_and_pairs(BuiltinCall &call, const char *&name, ParamPairs &out);

/// The texts of file names taken from the script's folder, held while the call runs.
struct ScriptFileNames {
    std::string paths[SlotsMax / 2 + 1];
    const char *texts[SlotsMax / 2 + 1] = {};
};
/// Replaces each text value of a parameter named in `names` by the file it names: a relative
/// name is taken from the folder of the script that runs (the script runs from a temporary copy,
/// and the program may have been started anywhere), as the scripts of a batch are found beside
/// the batch.
void resolve_file_names(const BuiltinCall &call, ParamPairs &params, std::initializer_list<const char *> names,
                        ScriptFileNames &held);

/// A float converted from a double result without overflow into undefined behaviour.
float to_float(double x);

// --- the binding functions, in table order ---

// frame and attributes (binding_frame.cpp)
T_TREE bind_begin(BuiltinCall &call);
T_TREE bind_world_begin(BuiltinCall &call);
T_TREE bind_world_end(BuiltinCall &call);
T_TREE bind_attribute_begin(BuiltinCall &call);
T_TREE bind_attribute_end(BuiltinCall &call);
T_TREE bind_color(BuiltinCall &call);
T_TREE bind_opacity(BuiltinCall &call);
T_TREE bind_refract(BuiltinCall &call);
T_TREE bind_isotropic(BuiltinCall &call);
T_TREE bind_texture_coordinates(BuiltinCall &call);
T_TREE bind_shading(BuiltinCall &call);
T_TREE bind_make_texture(BuiltinCall &call);
T_TREE bind_ray_nest(BuiltinCall &call);
T_TREE bind_error_handler(BuiltinCall &call);
T_TREE bind_back_color(BuiltinCall &call);
T_TREE bind_nothing(BuiltinCall &call);

// camera and image options (binding_options.cpp)
T_TREE bind_format(BuiltinCall &call);
T_TREE bind_frame_aspect_ratio(BuiltinCall &call);
T_TREE bind_screen_window(BuiltinCall &call);
T_TREE bind_crop_window(BuiltinCall &call);
T_TREE bind_projection(BuiltinCall &call);
T_TREE bind_clipping(BuiltinCall &call);
T_TREE bind_depth_of_field(BuiltinCall &call);
T_TREE bind_pixel_variance(BuiltinCall &call);
T_TREE bind_pixel_step(BuiltinCall &call);
T_TREE bind_pixel_samples(BuiltinCall &call);
T_TREE bind_pixel_filter(BuiltinCall &call);
T_TREE bind_exposure(BuiltinCall &call);
T_TREE bind_quantize(BuiltinCall &call);
T_TREE bind_display(BuiltinCall &call);
T_TREE bind_frame_camera(BuiltinCall &call);
T_TREE bind_place_camera(BuiltinCall &call);
T_TREE bind_painter_loop(BuiltinCall &call);

// shaders and lights (binding_shaders.cpp)
T_TREE bind_imager(BuiltinCall &call);
T_TREE bind_light_source(BuiltinCall &call);
T_TREE bind_volume_light_source(BuiltinCall &call);
T_TREE bind_illuminate(BuiltinCall &call);
T_TREE bind_texture(BuiltinCall &call);
T_TREE bind_hit(BuiltinCall &call);
T_TREE bind_surface(BuiltinCall &call);
T_TREE bind_atmosphere(BuiltinCall &call);
T_TREE bind_interior(BuiltinCall &call);
T_TREE bind_exterior(BuiltinCall &call);
T_TREE bind_deformation(BuiltinCall &call);
T_TREE bind_displacement(BuiltinCall &call);
T_TREE bind_reduce_shadow(BuiltinCall &call);
T_TREE bind_reduce_reflect(BuiltinCall &call);
T_TREE bind_reduce_refract(BuiltinCall &call);
T_TREE bind_reduce_diffuse(BuiltinCall &call);
T_TREE bind_mapping_coordinates(BuiltinCall &call);
T_TREE bind_painter(BuiltinCall &call);
T_TREE bind_meta_weight(BuiltinCall &call);
T_TREE bind_background(BuiltinCall &call);

// scene structure (binding_scene.cpp)
T_TREE bind_bound(BuiltinCall &call);
T_TREE bind_solid_begin(BuiltinCall &call);
T_TREE bind_primitive(BuiltinCall &call);
T_TREE bind_solid_instance(BuiltinCall &call);
T_TREE bind_light_begin(BuiltinCall &call);
T_TREE bind_reflect_begin(BuiltinCall &call);
T_TREE bind_refract_begin(BuiltinCall &call);
T_TREE bind_diffuse_begin(BuiltinCall &call);
T_TREE bind_light_instance(BuiltinCall &call);
T_TREE bind_reflect_instance(BuiltinCall &call);
T_TREE bind_refract_instance(BuiltinCall &call);
T_TREE bind_primitive_begin(BuiltinCall &call);
T_TREE bind_solid_end(BuiltinCall &call);
T_TREE bind_primitive_end(BuiltinCall &call);
T_TREE bind_light_end(BuiltinCall &call);
T_TREE bind_reflect_end(BuiltinCall &call);
T_TREE bind_refract_end(BuiltinCall &call);
T_TREE bind_diffuse_end(BuiltinCall &call);
T_TREE bind_radiosity(BuiltinCall &call);
T_TREE bind_attribute_instance(BuiltinCall &call);
T_TREE bind_regist_name(BuiltinCall &call);

// transformations (binding_transform.cpp)
T_TREE bind_identity(BuiltinCall &call);
T_TREE bind_translate(BuiltinCall &call);
T_TREE bind_rotate(BuiltinCall &call);
T_TREE bind_rot_x(BuiltinCall &call);
T_TREE bind_rot_y(BuiltinCall &call);
T_TREE bind_rot_z(BuiltinCall &call);
T_TREE bind_scale(BuiltinCall &call);
T_TREE bind_concat_transform(BuiltinCall &call);
T_TREE bind_transform(BuiltinCall &call);
T_TREE bind_transform_begin(BuiltinCall &call);
T_TREE bind_transform_end(BuiltinCall &call);

// numbers (binding_math.cpp)
T_TREE bind_atan2(BuiltinCall &call);
T_TREE bind_cos(BuiltinCall &call);
T_TREE bind_exp(BuiltinCall &call);
T_TREE bind_int(BuiltinCall &call);
T_TREE bind_log(BuiltinCall &call);
T_TREE bind_rand(BuiltinCall &call);
T_TREE bind_sin(BuiltinCall &call);
T_TREE bind_sqrt(BuiltinCall &call);
T_TREE bind_srand(BuiltinCall &call);

} // namespace script::binding

// The built-in function table: one row per built-in, in table order. Names are matched without
// regard to case; the argument count is the one the parser checks (ArgsParameterList: a name
// followed by a parameter list of any length).
#include "binding_internal.h"

namespace script {

namespace {

using namespace binding;

// The value 99 is a marker, not a real count: the row check below exempts rows that carry it from
// the form length test.
constexpr short PList = ArgsParameterList;

// Each row gives name, code, parser count, form and binding. FUNC_VANTELO finds a row by its code,
// so row order does not affect a call. The form decides what the binding receives: "f1 f1" fills
// two slots, "params" evaluates every argument into a slot, and an empty form fills none, leaving
// the binding to fetch for itself or ignore its arguments. An fN entry is one argument and one
// slot however many floats it holds, so PlaceCamera's "f3 f3 f1" is three arguments with seven
// floats. Given the single number 0.5, Color's "f3" yields 0.5 0.5 0.5.
constexpr FuncRow func_tbl[] = {
    {"Begin", 40, 1, form(""), bind_begin}, // fetches its name itself: the run mode may replace it
    {"WorldBegin", 41, 0, form(""), bind_world_begin},
    {"WorldEnd", 42, 0, form(""), bind_world_end},
    {"Format", 43, 3, form("i i f1"), bind_format},
    {"FrameAspectRatio", 44, 1, form("f1"), bind_frame_aspect_ratio},
    {"ScreenWindow", 45, 4, form("f1 f1 f1 f1"), bind_screen_window},
    {"CropWindow", 46, 4, form("f1 f1 f1 f1"), bind_crop_window},
    {"Projection", 47, PList, form("params"), bind_projection},
    {"Clipping", 48, 2, form("f1 f1"), bind_clipping},
    {"DepthOfField", 49, 3, form("f1 f1 f1"), bind_depth_of_field},
    {"PixelVariance", 50, 1, form("f3"), bind_pixel_variance},
    {"PixelStep", 51, 2, form("f1 f1"), bind_pixel_step},
    {"PixelSamples", 52, 2, form("f1 f1"), bind_pixel_samples},
    {"PixelFilter", 53, 3, form("s f1 f1"), bind_pixel_filter},
    {"Exposure", 54, 2, form("f1 f1"), bind_exposure},
    {"Imager", 55, PList, form("params"), bind_imager},
    {"Quantize", 56, 5, form("s i i i f1"), bind_quantize},
    {"Display", 57, PList, form("params"), bind_display},
    {"AttributeBegin", 58, 0, form("params"), bind_attribute_begin},
    {"AttributeEnd", 59, 0, form(""), bind_attribute_end},
    {"Color", 60, 1, form("f3"), bind_color},
    {"Opacity", 61, 1, form("f3"), bind_opacity},
    {"TextureCoordinates", 62, 8, form("f1 f1 f1 f1 f1 f1 f1 f1"), bind_texture_coordinates},
    {"Refract", 63, 1, form("f1"), bind_refract},
    {"Isotropic", 64, 2, form("f1 f1"), bind_isotropic},
    {"RayNest", 65, 1, form("i"), bind_ray_nest},
    {"LightSource", 66, PList, form("params"), bind_light_source},
    {"VolumeLightSource", 67, PList, form("params"), bind_volume_light_source},
    {"Illuminate", 68, 2, form("s i"), bind_illuminate},
    {"ShadingRate", 69, 1, form(""), bind_nothing},
    {"Shading", 70, 1, form("s"), bind_shading},
    {"Matte", 71, 1, form(""), bind_nothing},
    {"Texture", 72, PList, form("params"), bind_texture},
    {"Hit", 73, PList, form("params"), bind_hit},
    {"Surface", 74, PList, form("params"), bind_surface},
    {"Atmosphere", 75, PList, form("params"), bind_atmosphere},
    {"Interior", 76, PList, form("params"), bind_interior},
    {"Exterior", 77, PList, form("params"), bind_exterior},
    {"Bound", 78, 1, form("f6"), bind_bound},
    {"Deformation", 79, PList, form("params"), bind_deformation},
    {"Displacement", 80, PList, form("params"), bind_displacement},
    {"SolidBegin", 81, 1, form("params"), bind_solid_begin},
    {"Primitive", 82, PList, form("params"), bind_primitive},
    {"SolidInstance", 83, PList, form("params"), bind_solid_instance},
    {"LightBegin", 84, 1, form("params"), bind_light_begin},
    {"ReflectBegin", 85, 1, form("params"), bind_reflect_begin},
    {"RefractBegin", 86, 1, form("params"), bind_refract_begin},
    {"DiffuseBegin", 87, 1, form("params"), bind_diffuse_begin},
    {"LightInstance", 88, 1, form("params"), bind_light_instance},
    {"ReflectInstance", 89, 1, form("params"), bind_reflect_instance},
    {"RefractInstance", 90, 1, form("params"), bind_refract_instance},
    {"PrimitiveBegin", 91, 1, form("params"), bind_primitive_begin},
    {"SolidEnd", 92, 0, form(""), bind_solid_end},
    {"PrimitiveEnd", 93, 0, form(""), bind_primitive_end},
    {"LightEnd", 94, 0, form(""), bind_light_end},
    {"ReflectEnd", 95, 0, form(""), bind_reflect_end},
    {"RefractEnd", 96, 0, form(""), bind_refract_end},
    {"DiffuseEnd", 97, 0, form(""), bind_diffuse_end},
    {"Radiosity", 98, 2, form("i f1"), bind_radiosity},
    {"ForwardRayTrace", 99, 0, form(""), bind_nothing},
    {"ErrorHandler", 100, 1, form("s"), bind_error_handler},
    {"ErrorPrint", 101, 3, form(""), bind_nothing},
    {"ErrorAbort", 102, 3, form(""), bind_nothing},
    {"RiErrorIgnore", 103, 0, form(""), bind_nothing},
    {"End", 104, 0, form(""), bind_nothing},
    {"PrimitiveInstance", 105, 1, form("params"), bind_solid_instance},
    {"Identity", 106, 0, form(""), bind_identity},
    {"Translate", 107, 3, form("f1 f1 f1"), bind_translate},
    {"Rotate", 108, 4, form("f1 f1 f1 f1"), bind_rotate},
    {"RotX", 109, 1, form("f1"), bind_rot_x},
    {"RotY", 110, 1, form("f1"), bind_rot_y},
    {"RotZ", 111, 1, form("f1"), bind_rot_z},
    {"Scale", 112, 3, form("f1 f1 f1"), bind_scale},
    {"ConcatTransform", 113, 1, form("f16"), bind_concat_transform},
    {"Transform", 114, 1, form("f16"), bind_transform},
    {"TransformBegin", 115, 0, form(""), bind_transform_begin},
    {"TransformEnd", 116, 0, form(""), bind_transform_end},
    {"FrameCamera", 117, 3, form("f1 f1 f1"), bind_frame_camera},
    {"PlaceCamera", 118, 3, form("f3 f3 f1"), bind_place_camera},
    {"ReduceShadow", 119, PList, form("params"), bind_reduce_shadow},
    {"ReduceReflect", 120, PList, form("params"), bind_reduce_reflect},
    {"ReduceRefract", 121, PList, form("params"), bind_reduce_refract},
    {"ReduceDiffuse", 122, PList, form("params"), bind_reduce_diffuse},
    {"MappingCoordinates", 123, PList, form("params"), bind_mapping_coordinates},
    {"Painter", 124, PList, form("params"), bind_painter},
    {"PainterLoop", 125, 1, form("i"), bind_painter_loop},
    {"MetaWeight", 126, PList, form("params"), bind_meta_weight},
    {"BackColor", 127, 1, form("f3"), bind_back_color},
    {"BackGround", 128, PList, form("params"), bind_background},
    {"AttributeInstance", 129, 1, form("params"), bind_attribute_instance},
    {"RegistName", 130, 2, form("s s"), bind_regist_name},
    {"MakeTexture", 131, 2, form("s s"), bind_make_texture},
    {"atan2", 200, 2, form("f1 f1"), bind_atan2},
    {"cos", 201, 1, form("f1"), bind_cos},
    {"exp", 202, 1, form("f1"), bind_exp},
    {"int", 203, 1, form("f1"), bind_int},
    {"log", 204, 1, form("f1"), bind_log},
    {"rand", 205, 0, form(""), bind_rand},
    {"sin", 206, 1, form("f1"), bind_sin},
    {"sqrt", 207, 1, form("f1"), bind_sqrt},
    {"srand", 208, 1, form("f1"), bind_srand},
};

// Names, codes and forms are checked where the table is written. That every row has a binding
// function is checked by the tests with builtin_table_is_valid: a build with sanitizers cannot
// compare the address of a function defined elsewhere at compile time.
constexpr bool rows_are_valid(std::span<const FuncRow> table)
{
    // An empty table passes, since neither loop runs. The work grows with the square of the row
    // count, but the assertion below does it while compiling.
    for (std::size_t i = 0; i < table.size(); ++i) {
        const FuncRow &row = table[i];
        // The null test comes first so that the first character is read only from a name that
        // exists. Zero and negative codes are rejected along with empty names.
        if (!row.name || !*row.name || row.code <= 0)
            return false;
        // A fixed form longer than the parser's count would make BuiltinCall::fetch run past the
        // argument list and report a parameter error for a call the parser had accepted. Format
        // has three forms and a count of 3, so it passes; with a count of 2 it would fail, as 3 >
        // 2. A shorter form is allowed: ErrorPrint takes three arguments and fetches none.
        // Parameter lists have no fixed size and are left out.
        if (!row.form.parameter_list && row.argc != ArgsParameterList && row.form.size > row.argc)
            return false;
        // Starting at i + 1 compares each pair of rows once. find_builtin returns the first row
        // with a matching code, so a second row with the same code could never be called. Names
        // are not compared here, so a repeated name does not fail the check.
        for (std::size_t j = i + 1; j < table.size(); ++j)
            if (table[j].code == row.code)
                return false;
    }
    return true;
}
// A false result stops the build, so a new row needs an unused positive code. A bad form
// descriptor fails even earlier: form() then reaches a throw, which cannot be part of a constant
// expression.
static_assert(rows_are_valid(func_tbl));

} // namespace

// Gives a view of the constant array, not a copy; the array has static storage, so the view stays
// valid for the whole run.
std::span<const FuncRow> builtin_table() { return func_tbl; }

// Must run before INIT_LEX, which registers the names of the table installed here. The call only
// stores the table's view and the seam pointer in the state; both refer to static data, so nothing
// has to be released and repeating the call does no harm.
void INIT_PARTICLE(ScriptState &s) { install_builtins(s, func_tbl, renderer_seam()); }

} // namespace script

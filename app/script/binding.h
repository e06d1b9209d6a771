// The renderer binding of the script language: the built-in function table, the renderer seam
// the block keywords go through, and what the binding remembers of the scene a script describes
// (the handles the renderer gave out, the display and image format it chose).
#pragma once

#include "builtin.h"

#include <span>
#include <string>

namespace script {

struct ScriptState;

/// The built-in table in table order, from "Begin" to "srand".
std::span<const FuncRow> builtin_table();
/// The seam that issues the renderer's begin/end pairs, its status word and the display release.
const RendererSeam *renderer_seam();
/// Installs the built-in table and the seam as the active ones; the next INIT_LEX registers them.
void INIT_PARTICLE(ScriptState &s);

/// What a handle was made by. The binding passes a handle back to the renderer only where that
/// kind is accepted; anything else is the calling built-in's parameter error.
enum class HandleKind : unsigned char {
    Object,       ///< a solid or a primitive (SolidBegin, Primitive)
    Instance,     ///< an instance of an object (SolidInstance, PrimitiveInstance)
    Light,        ///< a light source (LightSource, VolumeLightSource)
    LightGroup,   ///< LightBegin
    ReflectGroup, ///< ReflectBegin
    RefractGroup, ///< RefractBegin
    DiffuseGroup, ///< DiffuseBegin
    Attributes,   ///< AttributeBegin
};

/// The display of the scene, as the script chose it (type "file" named "ri.pic" in mode "rgb"
/// until a Display call), and the image format and crop window it asked for.
struct DisplayRecord {
    std::string name = "ri.pic";
    std::string type = "file";
    std::string mode = "rgb";
    int xres = 640, yres = 480;
    float crop[4] = {0, 1, 0, 1};
};

/// The display settings recorded since the last Begin.
const DisplayRecord &display_record();
/// Whether the scene's world block has been ended (a render has been prepared) since the last
/// Begin or clear_world_ended.
bool world_ended();
/// Starts watching for the end of the world block anew (before a script runs).
void clear_world_ended();

/// Forgets every handle and record: the renderer released everything (RiBegin, RiGetDC(null)).
/// A host that calls those itself calls this too.
void reset_binding();

} // namespace script

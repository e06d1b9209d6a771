// Binding shaders: a parameter block filled by the shader's setparam, stored where the tracer
// finds it (a slot of the current attribute record, the texture list, the global imager and
// painter slots), or run at once (deformations).
#include "fotrel/shaders.h"

#include "render/api/attributes.h"
#include "render/api/transform.h"
#include "render/core/allocator.h"
#include "render/core/matrix.h"
#include "render/core/render_context.h"
#include "render/shading/shader_binding.h"
#include "render/shading/shader_tables.h"

#include <algorithm>
#include <vector>

namespace fotrel {
namespace {

enum SlotFlags : unsigned {
    WITH_SPACE = 1,         // the block carries the shader space after the parameters
    CAPTURES_BACKGROUND = 2 // the block's default background is the current backcolor
};

// The pointer to member lets one function serve every row: it is applied to whichever attribute
// record is current at binding.
struct AttributeSlot {
    ShaderKind kind;
    t_rayshader *GraphicsState::*slot;
    unsigned flags;
};

// Deformation, Texture, Imager and Painter have no row because bind() sends them elsewhere. Light
// and VolumeLight have none either, so binding them here does nothing.
constexpr AttributeSlot Slots[] = {
    {ShaderKind::Surface, &GraphicsState::surface, WITH_SPACE},
    {ShaderKind::Displacement, &GraphicsState::displacement, WITH_SPACE},
    {ShaderKind::Atmosphere, &GraphicsState::atmosphere, CAPTURES_BACKGROUND},
    {ShaderKind::Interior, &GraphicsState::interior, CAPTURES_BACKGROUND},
    {ShaderKind::Exterior, &GraphicsState::exterior, CAPTURES_BACKGROUND},
    {ShaderKind::Hit, &GraphicsState::hit, 0},
    {ShaderKind::ReduceShadow, &GraphicsState::reduce_shadow, 0},
    {ShaderKind::ReduceReflect, &GraphicsState::reduce_reflect, 0},
    {ShaderKind::ReduceRefract, &GraphicsState::reduce_refract, 0},
    {ShaderKind::ReduceDiffuse, &GraphicsState::reduce_diffuse, 0},
    {ShaderKind::MappingCoordinates, &GraphicsState::mapping_coordinates, 0},
    {ShaderKind::MetaWeight, &GraphicsState::meta_weight, 0},
    {ShaderKind::Background, &GraphicsState::background, 0},
};

const AttributeSlot *slot_of(ShaderKind kind)
{
    for (const AttributeSlot &row : Slots)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

// Parameters, then the shader-space matrix on an aligned offset.
std::uint32_t space_offset(unsigned short paramsize)
{
    constexpr std::uint32_t align = alignof(std::max_align_t);
    // Rounds up to a multiple of the alignment. With an alignment of 16, a paramsize of 20 gives
    // 32, 32 stays 32 and 0 stays 0.
    return (paramsize + align - 1) / align * align;
}

void call_setparam(const t_rayshadertbl *table, void *param, const RiParam *params)
{
    // A shader without setparam ignores its parameters, and its block keeps whatever contents it
    // was allocated with.
    if (!table->setparam)
        return;
    ParamList list(params);
    table->setparam(param, list);
}

// A shader instance with its parameter block; null when memory ran out.
t_rayshader *make_instance(const t_rayshadertbl *table, unsigned flags)
{
    // Nothing outside this function refers to the instance until it is returned complete, so a
    // failed allocation leaves the callers' current bindings as they were.
    t_rayshader *shader = ri_new<t_rayshader>();
    if (!shader)
        return nullptr;
    if (flags & WITH_SPACE) {
        const std::uint32_t offset = space_offset(table->paramsize);
        // One allocation holds both parts, so param is set here even when paramsize is 0. The
        // offset is aligned only relative to the start of the block, so the matrix also depends on
        // the alignment that ri_alloc gives.
        auto *block = static_cast<unsigned char *>(ri_alloc(offset + sizeof(Matrix)));
        if (!block)
            return nullptr;
        shader->param = block;
        shader->space = new (block + offset) Matrix;
        // The space is the inverse of the transform in force at binding. When that transform
        // cannot be inverted, the identity takes its place, so the matrix has a defined value
        // either way.
        if (!matrix_invert(current_transform(), *shader->space))
            *shader->space = IdentityMatrix;
    } else if (table->paramsize > 0) {
        // Without a shader space, a paramsize of 0 needs no block, and a null param is then not a
        // failure.
        shader->param = ri_alloc(table->paramsize);
        if (!shader->param)
            return nullptr;
    }
    shader->table = table;
    return shader;
}

void bind_to_attributes(ShaderKind kind, const t_rayshadertbl *table, const RiParam *params)
{
    const AttributeSlot *slot = slot_of(kind);
    // An unknown shader name arrives here as a null table. Returning before the slot is touched
    // keeps the earlier binding.
    if (!table || !slot)
        return;
    t_rayshader *shader = make_instance(table, slot->flags);
    if (!shader)
        return; // the previous binding stays
    GraphicsState &attributes = current_attributes();
    attributes.*(slot->slot) = shader;
    // The captured colour is one global value shared by the atmosphere, interior and exterior
    // kinds, so the latest of these bindings decides it for all three. It is stored before
    // setparam runs, so a setparam that reads it finds the new colour.
    if (slot->flags & CAPTURES_BACKGROUND)
        render_context().shaders.captured_background = attributes.backcolor;
    call_setparam(table, shader->param, params);
}

void bind_texture(const t_rayshadertbl *table, const RiParam *params)
{
    if (!table)
        return;
    t_rayshader *shader = make_instance(table, 0);
    if (!shader)
        return;
    GraphicsState &attributes = current_attributes();
    // Textures accumulate instead of replacing each other. The new one becomes the head and points
    // to the old head, so binding A and then B gives the list B, A, and the older nodes are not
    // altered.
    shader->next = attributes.textures;
    attributes.textures = shader;
    call_setparam(table, shader->param, params);
}

// The slot lives in the render context, not in an attribute record, so there is one binding for
// the whole context and a new one overwrites it.
void bind_global(t_rayshader &slot, t_rayshader *&global, const t_rayshadertbl *table, const RiParam *params)
{
    if (!table)
        return;
    void *param = nullptr;
    // The block is obtained before the slot is written, so running out of memory leaves the
    // previous table and parameters paired. A paramsize of 0 skips the allocation and binds a null
    // param.
    if (table->paramsize > 0 && !(param = ri_alloc(table->paramsize)))
        return;
    slot.table = table;
    slot.param = param;
    // The global pointer stays null until the first successful binding, which is how a reader can
    // tell a bound slot from an empty one.
    global = &slot;
    call_setparam(table, param, params);
}

// A deformation runs once, at binding, on a temporary block.
void run_deformation(const t_rayshadertbl *table, const RiParam *params)
{
    if (!table)
        return;
    // The block is zero-filled and at least 256 bytes long: a paramsize of 40 gives 256, one of
    // 600 gives 600. It is freed on return, so shade must not keep a pointer into it.
    std::vector<unsigned char> block(std::max<std::size_t>(256, table->paramsize));
    call_setparam(table, block.data(), params);
    if (table->shade)
        table->shade(block.data());
}

} // namespace

// Picks the storage for the kind. Each path ignores a null table, and each runs setparam before
// returning, so the params array is read during the call.
void bind(ShaderKind kind, const t_rayshadertbl *table, const RiParam *params)
{
    ShaderState &shaders = render_context().shaders;
    switch (kind) {
    case ShaderKind::Deformation: run_deformation(table, params); break;
    case ShaderKind::Texture: bind_texture(table, params); break;
    case ShaderKind::Imager: bind_global(shaders.imager_slot, shaders.imager, table, params); break;
    case ShaderKind::Painter: bind_global(shaders.painter_slot, shaders.painter, table, params); break;
    // This also receives Light and VolumeLight, which slot_of() does not find, so they end without
    // a binding.
    default: bind_to_attributes(kind, table, params); break;
    }
}

namespace {

void bind_shader(ShaderKind kind, const char *name, const RiParam *params)
{
    // find_shader reports an unknown or null name itself and returns null, which bind ignores; the
    // caller gets no error result.
    bind(kind, find_shader(kind, name), params);
}

} // namespace
} // namespace fotrel

// Every kind's named and table forms, variadic and array.
#define FOTREL_DEFINE_BINDING(Name, Kind)                                                                              \
    void Name##V(const char *name, const RiParam *params)                                                              \
    {                                                                                                                  \
        fotrel::bind_shader(fotrel::ShaderKind::Kind, name, params);                                                   \
    }                                                                                                                  \
    void Name##V(const t_rayshadertbl *table, const RiParam *params)                                                   \
    {                                                                                                                  \
        fotrel::bind(fotrel::ShaderKind::Kind, table, params);                                                         \
    }                                                                                                                  \
    void Name(const char *name, ...)                                                                                   \
    {                                                                                                                  \
        va_list args;                                                                                                  \
        va_start(args, name);                                                                                          \
        const std::vector<RiParam> pairs = ri_pack_params(args);                                                       \
        va_end(args);                                                                                                  \
        Name##V(name, pairs.data());                                                                                   \
    }                                                                                                                  \
    void Name(const t_rayshadertbl *table, ...)                                                                        \
    {                                                                                                                  \
        va_list args;                                                                                                  \
        va_start(args, table);                                                                                         \
        const std::vector<RiParam> pairs = ri_pack_params(args);                                                       \
        va_end(args);                                                                                                  \
        Name##V(table, pairs.data());                                                                                  \
    }

// Each line defines four functions. The variadic forms pack their arguments into a vector that
// lives only until the V form returns. The name and table forms differ only in the type of the
// first argument, so a bare nullptr is ambiguous and needs a cast.
FOTREL_DEFINE_BINDING(RiSurface, Surface)
FOTREL_DEFINE_BINDING(RiDisplacement, Displacement)
FOTREL_DEFINE_BINDING(RiDeformation, Deformation)
FOTREL_DEFINE_BINDING(RiPainter, Painter)
FOTREL_DEFINE_BINDING(RiAtmosphere, Atmosphere)
FOTREL_DEFINE_BINDING(RiInterior, Interior)
FOTREL_DEFINE_BINDING(RiExterior, Exterior)
FOTREL_DEFINE_BINDING(RiHit, Hit)
FOTREL_DEFINE_BINDING(RiReduceShadow, ReduceShadow)
FOTREL_DEFINE_BINDING(RiReduceReflect, ReduceReflect)
FOTREL_DEFINE_BINDING(RiReduceRefract, ReduceRefract)
FOTREL_DEFINE_BINDING(RiReduceDiffuse, ReduceDiffuse)
FOTREL_DEFINE_BINDING(RiMappingCoordinates, MappingCoordinates)
FOTREL_DEFINE_BINDING(RiMetaWeight, MetaWeight)
FOTREL_DEFINE_BINDING(RiBackGround, Background)

#undef FOTREL_DEFINE_BINDING

void RiTextureV(const char *name, const RiParam *params)
{
    // A null name clears the textures here, whereas for the other kinds it reaches find_shader and
    // is reported as unknown.
    if (!name) { // the array form of RiTexture()
        RiTexture();
        return;
    }
    fotrel::bind_shader(fotrel::ShaderKind::Texture, name, params);
}

void RiTexture(const char *name, ...)
{
    va_list args;
    va_start(args, name);
    const std::vector<RiParam> pairs = ri_pack_params(args);
    va_end(args);
    RiTextureV(name, pairs.data());
}

// Only the head pointer of the current record is reset. The nodes are neither freed nor changed,
// so any other record that points to them keeps its list.
void RiTexture() { fotrel::current_attributes().textures = nullptr; }

void RiImagerV(const char *name, const RiParam *params)
{
    // There is no clearing form here: a null name is reported as unknown and the bound imager
    // stays.
    fotrel::bind_shader(fotrel::ShaderKind::Imager, name, params);
}

void RiImager(const char *name, ...)
{
    va_list args;
    va_start(args, name);
    const std::vector<RiParam> pairs = ri_pack_params(args);
    va_end(args);
    RiImagerV(name, pairs.data());
}

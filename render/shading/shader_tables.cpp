// The built-in shaders of every kind, searched in table order by exact name. The same shader
// may stand in several tables; each name is found only through its own kind's table.
#include "render/shading/shader_tables.h"

#include "fotrel/frame.h"

#include <cstring>

namespace fotrel {
namespace {

struct KindTable {
    ShaderKind kind;
    const ShaderEntry *table;
    const char *unknown;
};

constexpr KindTable Kinds[] = {
    {ShaderKind::Surface, SurfaceShaders, "未登録の面シェーダを指定した"},
    {ShaderKind::Displacement, DisplacementShaders, "未登録の変位シェーダを指定した"},
    {ShaderKind::Deformation, DeformationShaders, "未登録の変形シェーダを指定した"},
    {ShaderKind::Texture, TextureShaders, "未登録のTextureシェーダを指定した"},
    {ShaderKind::Imager, ImagerShaders, "未登録のイメージシェーダを指定した"},
    {ShaderKind::Painter, PainterShaders, "未登録のペイントシェーダを指定した"},
    {ShaderKind::Atmosphere, AtmosphereShaders, "未登録の周囲シェーダを指定した"},
    {ShaderKind::Interior, InteriorShaders, "未登録の内部ボリュームシェーダを指定した"},
    {ShaderKind::Exterior, ExteriorShaders, "未登録の外部ボリュームシェーダを指定した"},
    {ShaderKind::Hit, HitShaders, "未登録のヒットシェーダを指定した"},
    // The shadow and reflect attenuations report the surface message.
    {ShaderKind::ReduceShadow, ReduceShadowShaders, "未登録の面シェーダを指定した"},
    {ShaderKind::ReduceReflect, ReduceShaders, "未登録の面シェーダを指定した"},
    {ShaderKind::ReduceRefract, ReduceShaders, "未登録の屈折減衰ェーダを指定した"},
    {ShaderKind::ReduceDiffuse, ReduceShaders, "未登録の拡散減衰ェーダを指定した"},
    {ShaderKind::MappingCoordinates, MappingShaders, "未登録のマッピング座標シェーダを指定した"},
    {ShaderKind::MetaWeight, MetaWeightShaders, "未登録のメタシェーダを指定した"},
    {ShaderKind::Background, BackgroundShaders, "未登録の背景シェーダを指定した"},
    {ShaderKind::Light, LightShaders, "未登録の光源シェーダを指定した"},
    {ShaderKind::VolumeLight, VolumeLightShaders, "未登録の光源シェーダを指定した"},
};

const KindTable &kind_table(ShaderKind kind)
{
    for (const KindTable &row : Kinds)
        if (row.kind == kind)
            return row;
    return Kinds[0];
}

} // namespace

const t_rayshadertbl *find_shader(ShaderKind kind, const char *name)
{
    const KindTable &row = kind_table(kind);
    if (name)
        for (const ShaderEntry *entry = row.table; entry->name; ++entry)
            if (std::strcmp(entry->name, name) == 0)
                return entry->descriptor();
    RiErrorPrint(0, 0, row.unknown);
    return nullptr;
}

} // namespace fotrel

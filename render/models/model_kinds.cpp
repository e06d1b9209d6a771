// The polygon model kinds: `mode` (the renderer's own files), with the parameters, the file
// opening and the operations they share.
#include "render/models/model_kinds.h"
#include "fotrel/frame.h"
#include "fotrel/shading.h"
#include "render/api/transform.h"
#include "render/geometry/primitive_kinds.h"
#include "render/models/dxf_palette.h"
#include "render/models/dxf_reader.h"
#include "render/models/mode_reader.h"
#include "render/models/polygon_model.h"
#include "render/models/vni_reader.h"
#include "render/params/param_table.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace fotrel {
namespace {

struct ModelSettings {
    const char *name;
    const char *interpolate;
    const char *turn;
    const char *mode;
};

// The null defaults let the functions below tell a parameter that was not given from one with an
// unknown value.
constexpr ParamRow<ModelSettings> ModelRows[] = {
    param<&ModelSettings::name>("name", nullptr),
    param<&ModelSettings::interpolate>("interpolate", nullptr),
    param<&ModelSettings::turn>("turn", nullptr),
    param<&ModelSettings::mode>("mode", nullptr),
};

// Smooth adds unit cross products to the shared normals, weighted adds them at full length: a
// corner with perpendicular edges of 3 and 4 counts 12 instead of 1. Constant makes model_normal
// return the plane's normal. An unknown word falls back to weighted, as a missing one does.
short normal_rule_of(const char *interpolate)
{
    if (!interpolate)
        return NORMALS_WEIGHTED;
    if (std::strcmp(interpolate, "constant") == 0)
        return NORMALS_CONSTANT;
    return std::strcmp(interpolate, "smooth") == 0 ? NORMALS_SMOOTH : NORMALS_WEIGHTED;
}

short facing_rule_of(const char *turn)
{
    // The index found is returned as the rule itself, so the order of these names has to match the
    // FACING_ values.
    const char *names[] = {"both", "left", "right", "force"};
    for (short rule = 0; rule < 4; ++rule)
        if (turn && std::strcmp(turn, names[rule]) == 0)
            return rule;
    return FACING_LEFT;
}

short content_of(const char *mode)
{
    // With no `mode` given, the low eight bits are all set, so whatever normals, texture
    // coordinates and colours the file has are used.
    if (!mode)
        return 255;
    // Bit 0 is set whatever the letters are; "NC" gives 1 | CONTENT_NORMALS | CONTENT_COLOURS.
    // Other characters, lower case included, add nothing.
    short content = 1;
    for (const char *c = mode; *c; ++c)
        content = static_cast<short>(content | (*c == 'N'   ? CONTENT_NORMALS
                                                : *c == 'U' ? CONTENT_TEXTURE
                                                : *c == 'C' ? CONTENT_COLOURS
                                                            : 0));
    return content;
}

// A name ending in ".VNP" (any case) opens the same name ending in ".VNI" when there is one.
std::FILE *open_model(const char *name)
{
    const char *dot = std::strrchr(name, '.');
    // The tests run left to right and stop at the terminator, so a shorter extension is not read
    // past its end. The casts keep bytes above 127 from reaching toupper as negative values, which
    // it does not accept.
    if (dot && dot[1] && dot[2] && dot[3] && !dot[4] && std::toupper(static_cast<unsigned char>(dot[1])) == 'V' &&
        std::toupper(static_cast<unsigned char>(dot[2])) == 'N' &&
        std::toupper(static_cast<unsigned char>(dot[3])) == 'P') {
        // "a.vnp" becomes "a.VNI": the new extension is upper case whatever the case of the old
        // one, which matters where file names are case-sensitive.
        const std::string vni = std::string(name, static_cast<std::size_t>(dot - name)) + ".VNI";
        if (std::FILE *file = std::fopen(vni.c_str(), "r"))
            return file;
    }
    return std::fopen(name, "r");
}

} // namespace

// Settings are stored first, since build_model needs the normal rule and the content flags. Each
// early return leaves `model.model` as it was on entry.
void create_model(void *instance, ParamList &params, ModelReader reader)
{
    auto &model = *static_cast<ModelInstance *>(instance);
    ModelSettings p;
    if (!read_settings(params, "modeのパラメータに誤りがある", ModelRows, p))
        return;
    model.normals = normal_rule_of(p.interpolate);
    model.facing = facing_rule_of(p.turn);
    model.content = content_of(p.mode);
    const char *name = p.name ? p.name : "";
    // A missing name takes the same path as a file that cannot be opened, and is reported with
    // empty quotes.
    std::FILE *file = p.name ? open_model(name) : nullptr;
    if (!file) {
        const std::string message = std::string("ファイル\"") + name + "\"が見つからない";
        RiErrorPrint(0, 0, message.c_str());
        return;
    }
    ModelSource source;
    const bool read = reader(file, name, current_transform(), source);
    // Closed before the result is looked at, so that a failed read does not leak the file.
    std::fclose(file);
    if (!read)
        return; // reported; the primitive is discarded
    // build_model empties the source's tables as it copies them, so `source` must not be read
    // after this.
    model.model = build_model(source, model.normals, model.content);
}

// The ray starts at the camera space origin, so the plane's constant alone gives its side, and no
// polygon is skipped.
short model_intersect_eye(const void *instance)
{
    return intersect_model(*static_cast<const ModelInstance *>(instance), true);
}

// The ray starts at E, and the polygon hit at the shading level below is left out so that a
// surface does not find itself.
short model_intersect(const void *instance)
{
    return intersect_model(*static_cast<const ModelInstance *>(instance), false);
}

// dPdv is the cross product of N and dPdu, so the normal operation must have set N for this hit
// first.
void model_derivatives_of(const void *instance, const Matrix &)
{
    model_derivatives(*static_cast<const ModelInstance *>(instance));
}

// The 0 tells of no mapping, as in vni_mapping where u and v are left alone.
short no_mapping(const void *) { return 0; }

int model_wire_of(const void *instance, const Matrix &, SegmentDrawer &drawer)
{
    const auto &model = *static_cast<const ModelInstance *>(instance);
    return model.model ? model_wire(model, drawer, false) : 0;
}

bool model_bounds(const void *instance, BoundingBox &box)
{
    const auto &model = *static_cast<const ModelInstance *>(instance);
    box = model.model->box;
    return true;
}

namespace {

void mode_create(void *instance, ParamList &params) { create_model(instance, params, read_mode); }

void mode_normal(const void *instance)
{
    int fan;
    Weights weights;
    model_normal(*static_cast<const ModelInstance *>(instance), fan, weights);
}

void vni_create(void *instance, ParamList &params) { create_model(instance, params, read_vni); }

// `i` counts from the polygon's first corner and is not checked; callers keep it below the
// polygon's `count`.
const ModelCorner &corner_of(const PolygonModel &model, const ModelPolygon &polygon, int i)
{
    return model.corners[polygon.first_corner + static_cast<std::uint32_t>(i)];
}

// The normal, then with colours the corners' colours blended by the hit's weights (a corner
// without one takes the surface colour).
void vni_normal(const void *instance)
{
    const auto &model = *static_cast<const ModelInstance *>(instance);
    int fan;
    Weights w;
    model_normal(model, fan, w);
    // Without a hit polygon model_normal leaves the weights unset, so they must not be used past
    // this point.
    const auto *polygon = static_cast<const ModelPolygon *>(shading::HitPart);
    if (!polygon || !(model.content & CONTENT_COLOURS))
        return;
    auto colour = [&](int i) {
        const std::int32_t c = corner_of(*model.model, *polygon, i).colour;
        return c >= 0 ? model.model->colours[c] : shading::Cs;
    };
    // The fan triangle is corners 0, fan - 1 and fan: fan 3 of a quadrilateral blends corners 0, 2
    // and 3. All three terms are computed before Cs is assigned, so corners without a colour see
    // the old surface colour.
    shading::Cs = w.alpha * colour(0) + w.gamma * colour(fan - 1) + w.beta * colour(fan);
}

// u and v blended from the corners' texture coordinates, when all three have them.
short vni_mapping(const void *instance)
{
    const auto &model = *static_cast<const ModelInstance *>(instance);
    const auto *polygon = static_cast<const ModelPolygon *>(shading::HitPart);
    if (!polygon || !(model.content & CONTENT_TEXTURE))
        return 0;
    int fan;
    Weights w;
    // Takes the same triangle and weights as the normal does, but leaves N alone.
    hit_fan(model, fan, w);
    const std::int32_t a = corner_of(*model.model, *polygon, 0).uvw, b = corner_of(*model.model, *polygon, fan - 1).uvw,
                       c = corner_of(*model.model, *polygon, fan).uvw;
    if (a < 0 || b < 0 || c < 0)
        return 0;
    const point *uvw = model.model->uvws;
    shading::u = w.alpha * uvw[a].x + w.gamma * uvw[b].x + w.beta * uvw[c].x;
    shading::v = w.alpha * uvw[a].y + w.gamma * uvw[b].y + w.beta * uvw[c].y;
    return 1;
}

void dxf_create(void *instance, ParamList &params) { create_model(instance, params, read_dxf); }

// The normal, then with colours the colour of the hit polygon's layer.
void dxf_normal(const void *instance)
{
    const auto &model = *static_cast<const ModelInstance *>(instance);
    int fan;
    Weights w;
    model_normal(model, fan, w);
    const auto *polygon = static_cast<const ModelPolygon *>(shading::HitPart);
    if (!polygon || polygon->part < 0 || !(model.content & CONTENT_COLOURS) ||
        static_cast<std::uint32_t>(polygon->part) >= model.model->part_count)
        return;
    const PaletteColour c = dxf_palette(model.model->parts[polygon->part].colour_number);
    // Scales palette bytes to the range 0 to 1, so 51 becomes 0.2.
    shading::Cs = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
}

int dxf_wire(const void *instance, const Matrix &, SegmentDrawer &drawer)
{
    const auto &model = *static_cast<const ModelInstance *>(instance);
    return model.model ? model_wire(model, drawer, (model.content & CONTENT_COLOURS) != 0) : 0;
}

// The entries are positional and must keep the order of t_rayprimitivetbl. DXF differs from the
// mode table in its create, and in its normal and wire operations, which know layer colours.
constexpr t_rayprimitivetbl Dxf{
    sizeof(ModelInstance),
    dxf_create,
    model_intersect_eye,
    model_intersect,
    dxf_normal,
    model_derivatives_of,
    no_mapping,
    dxf_wire,
    nullptr,
    model_bounds,
};

constexpr t_rayprimitivetbl Vni{
    sizeof(ModelInstance), vni_create,  model_intersect_eye, model_intersect, vni_normal,
    model_derivatives_of,  vni_mapping, model_wire_of,       nullptr,         model_bounds,
};

constexpr t_rayprimitivetbl Mode{
    sizeof(ModelInstance), mode_create, model_intersect_eye, model_intersect, mode_normal,
    model_derivatives_of,  no_mapping,  model_wire_of,       nullptr,         model_bounds,
};

} // namespace

const t_rayprimitivetbl *mode_kind() { return &Mode; }
const t_rayprimitivetbl *dxf_kind() { return &Dxf; }
const t_rayprimitivetbl *vni_kind() { return &Vni; }

} // namespace fotrel

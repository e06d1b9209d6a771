// The renderer seam: the begin/end pairs of the block keywords, the renderer's status word and
// the release of its display before a fatal exit.
#include "binding_internal.h"

#include "fotrel/display.h"
#include "fotrel/frame.h"
#include "fotrel/platform.h"
#include "fotrel/render.h"
#include "fotrel/scene.h"
#include "fotrel/transform.h"

#include <cstdio>

namespace script {

namespace {

using binding::kind_bit;
using binding::known;
using binding::remember;

// A block name the renderer cannot take (a text where an object is needed, a handle of another
// kind or from before the last Begin): reported once, and the run's later built-ins are skipped
// as after a renderer error.
void bad_block_name(const char *keyword)
{
    char text[96];
    std::snprintf(text, sizeof text, "%sブロックの名前が違います", keyword);
    ShowMessageBox("Vantelo", text, MB_OK | MB_ICONEXCLAMATION);
    binding::raise_seam_error();
}

// The handle of a block name when it is one of `kind`; else reports and gives false.
bool block_handle(ScriptString name, HandleKind kind, const char *keyword, void *&handle)
{
    handle = name.handle;
    if (name.text || (name.handle && !known(name.handle, kind_bit(kind)))) {
        bad_block_name(keyword);
        return false;
    }
    return true;
}

void seam_begin(Block block, ScriptString name)
{
    void *handle = nullptr;
    switch (block) {
    case Block::Start:
        if (!name.text)
            bad_block_name("Start");
        else
            binding::begin_render(name.text);
        return;
    case Block::World: RiWorldBegin(); return;
    case Block::Trans: RiTransformBegin(); return;
    case Block::Solid:
        if (!name.text)
            bad_block_name("Solid");
        else
            remember(RiSolidBegin(name.text), HandleKind::Object);
        return;
    case Block::Prim:
        if (block_handle(name, HandleKind::Object, "Prim", handle))
            RiPrimitiveBegin(handle);
        return;
    case Block::Diff:
        if (block_handle(name, HandleKind::Object, "Diff", handle))
            remember(RiDiffuseBegin(handle), HandleKind::DiffuseGroup);
        return;
    case Block::Lig:
        if (block_handle(name, HandleKind::Light, "Lig", handle))
            remember(RiLightBegin(handle), HandleKind::LightGroup);
        return;
    case Block::Refl:
        if (block_handle(name, HandleKind::Object, "Refl", handle))
            remember(RiReflectBegin(handle), HandleKind::ReflectGroup);
        return;
    case Block::Refr:
        if (block_handle(name, HandleKind::Object, "Refr", handle))
            remember(RiRefractBegin(handle), HandleKind::RefractGroup);
        return;
    case Block::Att: remember(RiAttributeBegin(), HandleKind::Attributes); return;
    }
}

void seam_end(Block block)
{
    switch (block) {
    case Block::Start: return;
    case Block::World:
        RiWorldEnd();
        binding::set_world_ended();
        return;
    case Block::Trans: RiTransformEnd(); return;
    case Block::Solid: RiSolidEnd(); return;
    case Block::Prim: RiPrimitiveEnd(); return;
    case Block::Diff: RiDiffuseEnd(); return;
    case Block::Lig: RiLightEnd(); return;
    case Block::Refl: RiReflectEnd(); return;
    case Block::Refr: RiRefractEnd(); return;
    case Block::Att: RiAttributeEnd(); return;
    }
}

short seam_status()
{
    const short status = RiStatus(); // read (and reset) in any case
    return binding::take_seam_error() ? short(-1) : status;
}

void seam_release_display()
{
    RiGetDC(nullptr);
    reset_binding();
}

constexpr RendererSeam RendererCalls{seam_begin, seam_end, seam_status, seam_release_display};

} // namespace

const RendererSeam *renderer_seam() { return &RendererCalls; }

} // namespace script

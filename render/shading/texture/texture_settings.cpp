// The texture settings of the current attributes: the corner coordinates and the wrap modes.
#include "fotrel/texture.h"

#include "render/api/attributes.h"
#include "render/shading/texture/map_binding.h"

// Stores texture mapping in the current graphics state: the (s, t) pairs go in by argument order,
// so (s3, t3) lands at index 2, and wrap names become codes.
void RiTextureCoordinates(float s1, float t1, float s2, float t2, float s3, float t3, float s4, float t4)
{
    GraphicsState &attributes = fotrel::current_attributes();
    const float s[4] = {s1, s2, s3, s4}, t[4] = {t1, t2, t3, t4};
    for (int corner = 0; corner < 4; ++corner) {
        attributes.texture_s[corner] = s[corner];
        attributes.texture_t[corner] = t[corner];
    }
}

void RiMakeTexture(const char *swrap, const char *twrap)
{
    GraphicsState &attributes = fotrel::current_attributes();
    // Each call overwrites both modes; neither can be left as it was.
    attributes.s_wrap = fotrel::wrap_code(swrap);
    attributes.t_wrap = fotrel::wrap_code(twrap);
}

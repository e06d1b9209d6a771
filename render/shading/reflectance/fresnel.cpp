// The Fresnel fractions of reflected and transmitted light.
#include "fotrel/reflectance.h"

#include "render/shading/reflectance/light_loop.h"

void fresnel(point &I, point &N, float eta, float &Kr, float &Kt)
{
    const double c = -fotrel::dot(I, N);
    Kr = float(fotrel::reflectance::fresnel_reflectance(eta, c));
    Kt = 1 - Kr;
}

void fresnel(point &I, point &N, float eta, float &Kr, float &Kt, point &R, point &T)
{
    fresnel(I, N, eta, Kr, Kt);
    R = reflect(I, N);
    T = refract(I, N, eta);
}

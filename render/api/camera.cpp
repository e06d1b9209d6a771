// Camera placement and the pixel filters.
#include "fotrel/options.h"
#include "fotrel/transform.h"

#include <cmath>
#include <numbers>

namespace {

// Turns a position, a direction and a roll into CurrentTransform, and film dimensions into a
// projection and screen window. The filters below weigh a sample by its offset from the filter
// centre.
constexpr double Pi = std::numbers::pi;

// Turns the view to look along d.
void aim(const point &d)
{
    const double x = d.x, y = d.y, z = d.z;
    const double length = std::sqrt(x * x + y * y + z * z);
    // A zero direction has no angles, so PlaceCamera then applies only the roll and the
    // translation.
    if (length == 0)
        return;
    const double xz = std::sqrt(x * x + z * z);
    // acos gives 0..Pi from the z axis and loses the sign of x, which is put back when turning
    // about y. For d = (1, 0, 0), yrot is Pi/2 and the call passes -Pi/2, which carries d onto +z.
    // Straight up or down, xz is 0 and the division is skipped.
    const double yrot = xz != 0 ? std::acos(z / xz) : (y < 0 ? Pi : 0);
    const double xrot = std::acos(xz / length);
    _RiRotX(static_cast<float>(y > 0 ? xrot : -xrot));
    _RiRotY(static_cast<float>(x > 0 ? -yrot : yrot));
}

double sum_of_squares(double x, double y) { return x * x + y * y; }

double radial(double x, double y) { return Pi * std::sqrt(sum_of_squares(x, y)); }

} // namespace

// The calls run in reverse of their effect: a point is first moved by -position, then turned by
// aim, then rolled.
void PlaceCamera(const point &position, const point &direction, float roll)
{
    // With null this restores the matrix saved by the innermost RiTransformBegin, which is the
    // identity only if that was the one saved.
    RiIdentity(nullptr);
    _RiRotZ(static_cast<float>(-double(roll) * Pi / 180));
    aim(direction);
    RiTranslate(-position.x, -position.y, -position.z);
}

void FrameCamera(float focallength, float width, float height)
{
    // Half extents of the window. In perspective they are divided by the focal length: width 36
    // and focal length 36 give e = 0.5.
    float e, f;
    if (focallength != 0) {
        RiProjection("perspective", RI_NULL);
        e = 0.5f * width / focallength;
        f = 0.5f * height / focallength;
    } else {
        RiProjection("orthographic", RI_NULL);
        e = 0.5f * width;
        f = 0.5f * height;
    }
    RiScreenWindow(-e, e, -f, f);
}

float RiBoxFilter(float, float, float, float) { return 1; }

float RiTriangleFilter(float x, float y, float xwidth, float ywidth)
{
    // Falls from 1 at the centre to 0 at half the width; with xwidth 2, an offset of x = 0.5, y =
    // 0 gives 0.5.
    return std::min(1 - std::fabs(2 * x / xwidth), 1 - std::fabs(2 * y / ywidth));
}

float RiGaussianFilter(float x, float y, float xwidth, float ywidth)
{
    // At the corner, half of each width away, the exponent is -1 and the weight 0.5.
    return static_cast<float>(std::pow(2.0, -4.0 * sum_of_squares(x, y) / sum_of_squares(xwidth, ywidth)));
}

// At the centre both windowed sincs tend to their limits: 3 * (1/3) = 1 and 2 * (1/2) = 1.
float RiSincFilter(float x, float y, float, float)
{
    const double r = radial(x, y);
    return r == 0 ? 1.0f : static_cast<float>(3 * std::sin(r) * std::sin(r / 3) / (r * r));
}

float RiCatmullRomFilter(float x, float y, float, float)
{
    const double r = radial(x, y);
    return r == 0 ? 1.0f : static_cast<float>(2 * std::sin(r) * std::sin(r / 2) / (r * r));
}

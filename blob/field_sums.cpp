// The fields of the elements along the current ray and their running sums. Each thread keeps
// its own ray and sums; an element's field polynomial is worked out from the ray whenever it is
// needed (merging in and out, evaluating at a distance), which gives the same numbers every
// time and keeps the element records untouched while rays are traced.
#include "blob/element_math.h"
#include "blobra/blobra.h"

#include <cmath>

namespace {

using namespace blobra;

constexpr double Tolerance = 5e-5;

struct RayState {
    WidePoint origin{0, 0, 0}, direction{0, 0, 1};
    double sums[5] = {0, 0, 0, 0, 0};
    double working[5] = {0, 0, 0, 0, 0}; // sums[0] - W, then the other sums: the quartic solved
    int merged = 0;                      // elements merged in and not out
    double size = 0;                     // the sum of their |f4|
};

thread_local RayState state;

// The element's field along the ray: f0 + f1 t + f2 t^2 + f3 t^3 + f4 t^4.
struct Field {
    double f[5];
};

Field field_of(const t_meta &element)
{
    const double w = double(element.weight);
    const WidePoint c = widen(element.sphere.centre);
    const WidePoint D{state.origin.x - c.x, state.origin.y - c.y, state.origin.z - c.z};
    const double r2 = double(element.sphere.radius2);
    constexpr double Four = 4, Two = 2;
    if (element.kind == META_ELLIPSOID) {
        // Measured through the offset matrix the bound is a sphere of radius R:
        // w (b t^2 + 2 g t + e)^2.
        const Matrix &offset = reinterpret_cast<const t_mel &>(element).offset;
        const WidePoint d = rotate(D, offset), i = rotate(state.direction, offset);
        const double g = dot(i, d), b = dot(i, i), e = dot(d, d) - r2;
        return {{w * e * e, Four * w * g * e, w * (Four * g * g + Two * b * e), Four * w * b * g, w * b * b}};
    }
    // w (|D + t I|^2 - R^2)^2 with a unit I.
    const double d = dot(state.direction, D), e = dot(D, D) - r2;
    return {{w * e * e, Four * w * d * e, w * (Four * d * d + Two * e), Four * w * d, w}};
}

// The quartic sum - W, taken relative to the size of the fields merged in: an element's
// leading coefficient is weight / R^4, and the solver would take that of a large element
// (R of a few hundred) for no quartic at all. Scaled, the leading coefficient is 1 for elements
// of one sign and small only where positive and negative ones cancel. With nothing merged in
// the sum is W's constant and has no roots.
short solve(double *roots, float W)
{
    state.working[0] = state.sums[0] - double(W);
    for (int k = 1; k < 5; ++k)
        state.working[k] = state.sums[k];
    if (!roots || state.merged <= 0 || !(state.size > 0))
        return 0;
    double scaled[5];
    for (int k = 0; k < 5; ++k)
        scaled[k] = state.working[k] / state.size;
    return quarticroot(scaled, roots);
}

short merge(const t_meta &element, int sign, double *roots, float W)
{
    const Field field = field_of(element);
    for (int k = 0; k < 5; ++k)
        state.sums[k] += sign * field.f[k];
    state.merged += sign;
    state.size += sign * std::fabs(field.f[4]);
    return solve(roots, W);
}

} // namespace

void META_START(point &origin, point &direction) { state = RayState{widen(origin), widen(direction), {}, {}}; }

short META_MERGEF(t_meta *element, double *roots, float &W) { return merge(*element, +1, roots, W); }

short MEL_MERGEF(t_mel *element, double *roots, float &W) { return merge(element->element, +1, roots, W); }

short META_MERGES(t_meta *element, double *roots, float &W) { return merge(*element, -1, roots, W); }

double META_W(t_meta *element, float &t)
{
    const Field field = field_of(*element);
    const double x = double(t);
    const double *f = field.f;
    return f[0] + x * (f[1] + x * (f[2] + x * (f[3] + x * f[4])));
}

short META_INDEX(t_csg *event) { return (event->kind & EVENT_ENTRY) ? 0 : 1; }

short META_INSIDE(t_csg *event)
{
    const auto *element = static_cast<const t_meta *>(event->interval.part);
    if (!element || !(double(event->distance) <= Tolerance))
        return 0;
    return field_of(*element).f[0] > -Tolerance ? 1 : 0;
}

void META_LISTING(t_csg *head, t_csg *start)
{
    t_csg **tail = &head->next;
    for (t_csg **link = &start->next; *link;) {
        t_csg *event = *link;
        if (event->kind & EVENT_GROUP) {
            *link = event->next;
            *tail = event;
            tail = &event->next;
        } else {
            link = &event->next;
        }
    }
    *tail = nullptr;
}

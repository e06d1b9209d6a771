// How fast Embree traces the camera rays of two bench scenes, visibility only (the closest hit,
// nothing shaded), on one thread: bench/spheres.ray (64 spheres on a floor) and bench/mesh.ray (a
// rippled sheet of 20000 triangles on the same floor), with the scripts' camera. It rebuilds the
// geometry the scripts' loops make, times the build and then the camera rays of every pixel
// traced one at a time (rtcIntersect1) and in packets of 4, 8 and 16 (rtcIntersect4/8/16, where
// the library has them natively), and prints rays per second.
#include <embree3/rtcore.h>
#include <pmmintrin.h>
#include <xmmintrin.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Vec {
    double x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec normalize(Vec a)
{
    const double l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return {a.x / l, a.y / l, a.z / l};
}

// The scripts' camera: `PlaceCamera [0, 3, -3] [0, -0.35, 1] 0` and `Projection "perspective"
// "fov" 40` on a 4:3 image. The view looks along the direction with no roll, so its x axis stays
// level; the fov is the vertical angle (the shorter side of a wide image) and the screen, at 1
// ahead, spans ±aspect·tan(fov/2) across and ±tan(fov/2) up. Each pixel's ray goes through its
// centre, the top line first, and is of unit length, so t is the distance.
struct Camera {
    Vec origin{0, 3, -3};
    Vec forward, right, up;
    double half_height = std::tan(20.0 * std::numbers::pi / 180);
    int width, height;
    Camera(int w, int h) : width(w), height(h)
    {
        forward = normalize(Vec{0, -0.35, 1});
        right = normalize(Vec{forward.z, 0, -forward.x});
        up = cross(forward, right);
    }
    // The unit direction of pixel (column, line).
    void direction(int column, int line, float &x, float &y, float &z) const
    {
        const double half_width = half_height * width / height;
        const double sx = -half_width + (column + 0.5) * 2 * half_width / width;
        const double sy = half_height - (line + 0.5) * 2 * half_height / height;
        const Vec d = normalize(forward + sx * right + sy * up);
        x = float(d.x), y = float(d.y), z = float(d.z);
    }
};

// The floor: the plane y = -1 ("Pd" [0, -1, 0], the default normal +y).
constexpr float FloorY = -1;
// Half the side of the square of two triangles standing for the infinite floor. From 4 above
// it, a ray misses this square only below 4/1e5 rad (0.002°) under the horizon, far less than
// the 0.028° of one pixel line at 1440 lines.
constexpr float FloorHalf = 1e5f;

enum class FloorKind { triangles, user };

void add_floor_triangles(RTCDevice device, RTCScene scene)
{
    RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    auto *v = static_cast<float *>(
        rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 4));
    const float corners[4][2] = {
        {-FloorHalf, -FloorHalf}, {FloorHalf, -FloorHalf}, {FloorHalf, FloorHalf}, {-FloorHalf, FloorHalf}};
    for (int k = 0; k < 4; ++k) {
        v[3 * k] = corners[k][0];
        v[3 * k + 1] = FloorY;
        v[3 * k + 2] = corners[k][1];
    }
    auto *index = static_cast<unsigned *>(
        rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), 2));
    const unsigned triangles[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(index, triangles, sizeof triangles);
    rtcCommitGeometry(g);
    rtcAttachGeometryByID(scene, g, 0);
    rtcReleaseGeometry(g);
}

// The floor as a user geometry: an exact plane, bounded by the same square for the BVH.
void plane_bounds(const RTCBoundsFunctionArguments *args)
{
    RTCBounds *b = args->bounds_o;
    b->lower_x = -FloorHalf, b->upper_x = FloorHalf;
    b->lower_y = FloorY, b->upper_y = FloorY;
    b->lower_z = -FloorHalf, b->upper_z = FloorHalf;
}

void plane_intersect(const RTCIntersectFunctionNArguments *args)
{
    RTCRayN *ray = RTCRayHitN_RayN(args->rayhit, args->N);
    RTCHitN *hit = RTCRayHitN_HitN(args->rayhit, args->N);
    for (unsigned i = 0; i < args->N; ++i) {
        if (args->valid[i] != -1)
            continue;
        const float dy = RTCRayN_dir_y(ray, args->N, i);
        if (dy == 0)
            continue;
        const float t = (FloorY - RTCRayN_org_y(ray, args->N, i)) / dy;
        if (!(t > RTCRayN_tnear(ray, args->N, i) && t < RTCRayN_tfar(ray, args->N, i)))
            continue;
        RTCRayN_tfar(ray, args->N, i) = t;
        RTCHitN_Ng_x(hit, args->N, i) = 0;
        RTCHitN_Ng_y(hit, args->N, i) = 1;
        RTCHitN_Ng_z(hit, args->N, i) = 0;
        RTCHitN_u(hit, args->N, i) = 0;
        RTCHitN_v(hit, args->N, i) = 0;
        RTCHitN_primID(hit, args->N, i) = args->primID;
        RTCHitN_geomID(hit, args->N, i) = args->geomID;
        RTCHitN_instID(hit, args->N, i, 0) = args->context->instID[0];
    }
}

void add_floor_user(RTCDevice device, RTCScene scene)
{
    RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_USER);
    rtcSetGeometryUserPrimitiveCount(g, 1);
    rtcSetGeometryBoundsFunction(g, plane_bounds, nullptr);
    rtcSetGeometryIntersectFunction(g, plane_intersect);
    rtcCommitGeometry(g);
    rtcAttachGeometryByID(scene, g, 0);
    rtcReleaseGeometry(g);
}

// bench/spheres.ray: for i = [0, 7], j = [0, 7] a sphere of radius 0.4 at
// (i - 3.5) * [1, 0, 0] + (j * [0, 0, 1] + [0, -0.6, 6]).
void add_spheres(RTCDevice device, RTCScene scene)
{
    RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_SPHERE_POINT);
    auto *v = static_cast<float *>(
        rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT4, 4 * sizeof(float), 64));
    for (int i = 0; i <= 7; ++i)
        for (int j = 0; j <= 7; ++j) {
            float *s = v + 4 * (8 * i + j);
            s[0] = float(i - 3.5), s[1] = -0.6f, s[2] = float(j + 6), s[3] = 0.4f;
        }
    rtcCommitGeometry(g);
    rtcAttachGeometryByID(scene, g, 1);
    rtcReleaseGeometry(g);
}

// bench/mesh.ray: for i = [0, 99], j = [0, 99] the two triangles of one cell of the sheet, with
// the script's own arithmetic (x1 = x0 + 0.08, not 0.08 (i + 1) - 4), four corners per cell.
void add_sheet(RTCDevice device, RTCScene scene)
{
    constexpr int Cells = 100 * 100;
    RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    auto *v = static_cast<float *>(
        rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 4 * Cells));
    auto *index = static_cast<unsigned *>(
        rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), 2 * Cells));
    auto y = [](double x, double z) { return 0.2 * std::sin(2 * x) * std::cos(1.5 * z) - 0.5; };
    unsigned cell = 0;
    for (int i = 0; i <= 99; ++i)
        for (int j = 0; j <= 99; ++j, ++cell) {
            const double x0 = 0.08 * i - 4, x1 = x0 + 0.08, z0 = 0.08 * j + 6, z1 = z0 + 0.08;
            const double corner[4][3] = {
                {x0, y(x0, z0), z0}, {x1, y(x1, z0), z0}, {x1, y(x1, z1), z1}, {x0, y(x0, z1), z1}};
            for (int k = 0; k < 4; ++k)
                for (int c = 0; c < 3; ++c)
                    v[12 * cell + 3 * k + c] = float(corner[k][c]);
            const unsigned b = 4 * cell;
            const unsigned tri[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
            std::memcpy(index + 6 * cell, tri, sizeof tri);
        }
    rtcCommitGeometry(g);
    rtcAttachGeometryByID(scene, g, 1);
    rtcReleaseGeometry(g);
}

struct BenchScene {
    const char *name;
    const char *objects;
    void (*add)(RTCDevice, RTCScene);
    std::array<float, 3> colour; // the objects' Color, for the picture
};

const BenchScene Scenes[] = {
    {"spheres", "64 spheres (native sphere points)", add_spheres, {0.8f, 0.3f, 0.2f}},
    {"mesh", "20000 triangles", add_sheet, {0.7f, 0.5f, 0.8f}},
};

RTCScene build_scene(RTCDevice device, const BenchScene &bench, FloorKind floor, RTCBuildQuality quality)
{
    RTCScene scene = rtcNewScene(device);
    rtcSetSceneBuildQuality(scene, quality);
    if (floor == FloorKind::triangles)
        add_floor_triangles(device, scene);
    else
        add_floor_user(device, scene);
    bench.add(device, scene);
    rtcCommitScene(scene);
    return scene;
}

// What the rays saw: counts of hits on the floor (geometry 0) and on the objects (1), misses, and
// a sum of the distances, equal for every way of tracing the same rays.
struct Tally {
    std::uint64_t floor = 0, objects = 0, misses = 0;
    double distance = 0;
    void add(unsigned geom, float t)
    {
        if (geom == RTC_INVALID_GEOMETRY_ID) {
            ++misses;
            return;
        }
        (geom == 0 ? floor : objects) += 1;
        distance += t;
    }
};

// The nearest hit of each pixel, for the picture.
struct Hit {
    unsigned geom, prim;
    float t, ngx, ngy, ngz;
};

void set_ray(RTCRayHit &rh, const Camera &camera, int column, int line)
{
    rh.ray.org_x = float(camera.origin.x), rh.ray.org_y = float(camera.origin.y), rh.ray.org_z = float(camera.origin.z);
    camera.direction(column, line, rh.ray.dir_x, rh.ray.dir_y, rh.ray.dir_z);
    rh.ray.tnear = 0;
    rh.ray.tfar = INFINITY;
    rh.ray.time = 0;
    rh.ray.mask = ~0u;
    rh.ray.id = 0;
    rh.ray.flags = 0;
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
}

Tally trace_single(RTCScene scene, const Camera &camera, std::vector<Hit> *hits)
{
    Tally tally;
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRayHit rh;
    for (int line = 0; line < camera.height; ++line)
        for (int column = 0; column < camera.width; ++column) {
            set_ray(rh, camera, column, line);
            rtcIntersect1(scene, &context, &rh);
            tally.add(rh.hit.geomID, rh.ray.tfar);
            if (hits)
                (*hits)[std::size_t(line) * camera.width + column] =
                    Hit{rh.hit.geomID, rh.hit.primID, rh.ray.tfar, rh.hit.Ng_x, rh.hit.Ng_y, rh.hit.Ng_z};
        }
    return tally;
}

// The camera rays alone, made as trace_single makes them and not traced: what of its time is
// spent on making the rays.
Tally make_rays_only(const Camera &camera)
{
    Tally tally;
    RTCRayHit rh;
    for (int line = 0; line < camera.height; ++line)
        for (int column = 0; column < camera.width; ++column) {
            set_ray(rh, camera, column, line);
            tally.distance += rh.ray.dir_x + rh.ray.dir_y + rh.ray.dir_z;
        }
    return tally;
}

// Packets of N rays over tiles of TW × TH pixels (2×2, 4×2, 4×4); lanes past the image's edge
// are switched off.
template <int N>
struct Packet;
template <>
struct Packet<4> {
    using Type = RTCRayHit4;
    static constexpr int TW = 2, TH = 2;
    static void intersect(const int *valid, RTCScene s, RTCIntersectContext *c, Type *r)
    {
        rtcIntersect4(valid, s, c, r);
    }
};
template <>
struct Packet<8> {
    using Type = RTCRayHit8;
    static constexpr int TW = 4, TH = 2;
    static void intersect(const int *valid, RTCScene s, RTCIntersectContext *c, Type *r)
    {
        rtcIntersect8(valid, s, c, r);
    }
};
template <>
struct Packet<16> {
    using Type = RTCRayHit16;
    static constexpr int TW = 4, TH = 4;
    static void intersect(const int *valid, RTCScene s, RTCIntersectContext *c, Type *r)
    {
        rtcIntersect16(valid, s, c, r);
    }
};

template <int N>
Tally trace_packets(RTCScene scene, const Camera &camera)
{
    using P = Packet<N>;
    Tally tally;
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    context.flags = RTC_INTERSECT_CONTEXT_FLAG_COHERENT;
    alignas(64) typename P::Type rh;
    alignas(64) int valid[N];
    for (int line0 = 0; line0 < camera.height; line0 += P::TH)
        for (int column0 = 0; column0 < camera.width; column0 += P::TW) {
            for (int k = 0; k < N; ++k) {
                const int column = column0 + k % P::TW, line = line0 + k / P::TW;
                valid[k] = column < camera.width && line < camera.height ? -1 : 0;
                rh.ray.org_x[k] = float(camera.origin.x);
                rh.ray.org_y[k] = float(camera.origin.y);
                rh.ray.org_z[k] = float(camera.origin.z);
                camera.direction(std::min(column, camera.width - 1), std::min(line, camera.height - 1), rh.ray.dir_x[k],
                                 rh.ray.dir_y[k], rh.ray.dir_z[k]);
                rh.ray.tnear[k] = 0;
                rh.ray.tfar[k] = INFINITY;
                rh.ray.time[k] = 0;
                rh.ray.mask[k] = ~0u;
                rh.ray.id[k] = 0;
                rh.ray.flags[k] = 0;
                rh.hit.geomID[k] = RTC_INVALID_GEOMETRY_ID;
                rh.hit.instID[0][k] = RTC_INVALID_GEOMETRY_ID;
            }
            P::intersect(valid, scene, &context, &rh);
            for (int k = 0; k < N; ++k)
                if (valid[k])
                    tally.add(rh.hit.geomID[k], rh.ray.tfar[k]);
        }
    return tally;
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double cpu_seconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// A picture of the hits: misses in the scripts' BackColor, the floor and the objects in their
// Color, lit from the eye (|N·I|) so their shapes show.
void write_ppm(const std::string &path, const Camera &camera, const std::vector<Hit> &hits, std::array<float, 3> colour)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << camera.width << ' ' << camera.height << "\n255\n";
    for (int line = 0; line < camera.height; ++line)
        for (int column = 0; column < camera.width; ++column) {
            const Hit &h = hits[std::size_t(line) * camera.width + column];
            std::array<float, 3> c{0.2f, 0.3f, 0.5f};
            if (h.geom != RTC_INVALID_GEOMETRY_ID) {
                float dx, dy, dz;
                camera.direction(column, line, dx, dy, dz);
                const float nl = std::sqrt(h.ngx * h.ngx + h.ngy * h.ngy + h.ngz * h.ngz);
                const float lit = 0.25f + 0.75f * std::fabs(h.ngx * dx + h.ngy * dy + h.ngz * dz) / nl;
                c = h.geom == 0 ? std::array<float, 3>{0.6f, 0.6f, 0.5f} : colour;
                for (float &x : c)
                    x *= lit;
            }
            for (float x : c)
                out.put(char(std::lround(255 * std::clamp(x, 0.0f, 1.0f))));
        }
}

[[noreturn]] void usage()
{
    std::fprintf(stderr, "usage: embree-camera-rays [--size WxH] [--runs N] [--image PREFIX] [--user-floor] [--quality "
                         "low|medium|high]\n"
                         "                          [--verbose]\n"
                         "  --size WxH      a second image size traced besides 1920x1440 (default 320x240)\n"
                         "  --runs N        times each way of tracing is run; the median is printed (default 5)\n"
                         "  --image PREFIX  writes PREFIX-spheres.ppm and PREFIX-mesh.ppm, the hits at --size\n"
                         "  --user-floor    the floor as an exact plane in a user geometry, not two triangles\n"
                         "  --quality Q     BVH build quality (default medium, Embree's own default)\n"
                         "  --verbose       Embree prints its configuration (ISA, tasking system, ...)\n");
    std::exit(2);
}

} // namespace

int main(int argc, char **argv)
{
    int width = 320, height = 240, runs = 5;
    bool verbose = false;
    std::string image;
    FloorKind floor = FloorKind::triangles;
    RTCBuildQuality quality = RTC_BUILD_QUALITY_MEDIUM;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        auto value = [&]() -> std::string {
            if (a + 1 >= argc)
                usage();
            return argv[++a];
        };
        if (arg == "--size") {
            if (std::sscanf(value().c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0)
                usage();
        } else if (arg == "--runs") {
            runs = std::atoi(value().c_str());
            if (runs <= 0)
                usage();
        } else if (arg == "--image") {
            image = value();
        } else if (arg == "--verbose") {
            verbose = true;
        } else if (arg == "--user-floor") {
            floor = FloorKind::user;
        } else if (arg == "--quality") {
            const std::string q = value();
            quality = q == "low"      ? RTC_BUILD_QUALITY_LOW
                      : q == "high"   ? RTC_BUILD_QUALITY_HIGH
                      : q == "medium" ? RTC_BUILD_QUALITY_MEDIUM
                                      : (usage(), quality);
        } else {
            usage();
        }
    }

    // Denormals flushed to zero, as the library asks of every thread that traces.
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);

    // One worker: the BVH build and everything else run on the calling thread alone.
    RTCDevice device = rtcNewDevice(verbose ? "threads=1,verbose=1" : "threads=1");
    if (!device) {
        std::fprintf(stderr, "embree-camera-rays: rtcNewDevice failed (%d)\n", int(rtcGetDeviceError(nullptr)));
        return 1;
    }
    const bool native[3] = {rtcGetDeviceProperty(device, RTC_DEVICE_PROPERTY_NATIVE_RAY4_SUPPORTED) != 0,
                            rtcGetDeviceProperty(device, RTC_DEVICE_PROPERTY_NATIVE_RAY8_SUPPORTED) != 0,
                            rtcGetDeviceProperty(device, RTC_DEVICE_PROPERTY_NATIVE_RAY16_SUPPORTED) != 0};
    const long version = long(rtcGetDeviceProperty(device, RTC_DEVICE_PROPERTY_VERSION));
    std::printf("Embree %ld.%ld.%ld, one thread (threads=1); native packets: 4 %s, 8 %s, 16 %s; floor: %s; "
                "build quality %s; median of %d runs\n",
                version / 10000, version / 100 % 100, version % 100, native[0] ? "yes" : "no", native[1] ? "yes" : "no",
                native[2] ? "yes" : "no", floor == FloorKind::triangles ? "two triangles" : "user plane",
                quality == RTC_BUILD_QUALITY_LOW    ? "low"
                : quality == RTC_BUILD_QUALITY_HIGH ? "high"
                                                    : "medium",
                runs);

    const std::array<std::array<int, 2>, 2> sizes{{{1920, 1440}, {width, height}}};
    for (const BenchScene &bench : Scenes) {
        std::vector<double> builds, build_cpus;
        RTCScene scene = nullptr;
        for (int r = -1; r < runs; ++r) { // the first build, not timed, warms the allocator
            if (scene)
                rtcReleaseScene(scene);
            const double cpu = cpu_seconds();
            const auto start = Clock::now();
            scene = build_scene(device, bench, floor, quality);
            if (r >= 0) {
                builds.push_back(seconds_since(start));
                build_cpus.push_back(cpu_seconds() - cpu);
            }
        }
        std::printf("\n%s: %s + floor; scene build %.3f ms (cpu %.3f ms)\n", bench.name, bench.objects,
                    1e3 * median(builds), 1e3 * median(build_cpus));
        for (auto [w, h] : sizes) {
            const Camera camera(w, h);
            const double rays = double(w) * h;
            struct Way {
                const char *name;
                std::function<Tally()> trace;
            };
            std::vector<Way> ways{{"rtcIntersect1", [&] { return trace_single(scene, camera, nullptr); }}};
            if (native[0])
                ways.push_back({"rtcIntersect4", [&] { return trace_packets<4>(scene, camera); }});
            if (native[1])
                ways.push_back({"rtcIntersect8", [&] { return trace_packets<8>(scene, camera); }});
            if (native[2])
                ways.push_back({"rtcIntersect16", [&] { return trace_packets<16>(scene, camera); }});
            Tally first;
            bool agree = true;
            std::printf("  %dx%d: %.0f camera rays\n", w, h, rays);
            {
                std::vector<double> times;
                volatile double sink = 0;
                for (int r = 0; r < runs; ++r) {
                    const auto start = Clock::now();
                    sink = sink + make_rays_only(camera).distance;
                    times.push_back(seconds_since(start));
                }
                std::printf("    %-15s       %9.3f ms (best %9.3f ms) making the rays alone, not traced\n", "rays only",
                            1e3 * median(times), 1e3 * *std::min_element(times.begin(), times.end()));
            }
            for (std::size_t k = 0; k < ways.size(); ++k) {
                std::vector<double> times, cpus;
                Tally tally = ways[k].trace(); // a first run, not timed, warms the caches
                for (int r = 0; r < runs; ++r) {
                    const double cpu = cpu_seconds();
                    const auto start = Clock::now();
                    tally = ways[k].trace();
                    times.push_back(seconds_since(start));
                    cpus.push_back(cpu_seconds() - cpu);
                }
                if (k == 0)
                    first = tally;
                else if (tally.floor != first.floor || tally.objects != first.objects || tally.misses != first.misses)
                    agree = false;
                const double t = median(times), best = *std::min_element(times.begin(), times.end());
                std::printf("    %-15s trace %9.3f ms (best %9.3f ms, cpu %9.3f ms)  %7.2f Mrays/s (best %7.2f)\n",
                            ways[k].name, 1e3 * t, 1e3 * best, 1e3 * median(cpus), rays / t / 1e6, rays / best / 1e6);
            }
            std::printf("    hits: objects %llu (%.1f%%), floor %llu (%.1f%%), misses %llu (%.1f%%); mean hit distance "
                        "%.4f%s\n",
                        (unsigned long long)first.objects, 100 * first.objects / rays, (unsigned long long)first.floor,
                        100 * first.floor / rays, (unsigned long long)first.misses, 100 * first.misses / rays,
                        first.distance / double(first.objects + first.floor),
                        agree ? "" : "  (packets and single rays DISAGREE)");
        }
        if (!image.empty()) {
            const Camera camera(width, height);
            std::vector<Hit> hits(std::size_t(width) * height);
            trace_single(scene, camera, &hits);
            const std::string path = image + "-" + bench.name + ".ppm";
            write_ppm(path, camera, hits, bench.colour);
            std::printf("  wrote %s\n", path.c_str());
        }
        rtcReleaseScene(scene);
    }
    rtcReleaseDevice(device);
    return 0;
}

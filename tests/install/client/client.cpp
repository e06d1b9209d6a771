// A program outside the tree that uses the installed renderer library.
#include <fotrel/fotrel.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> shown;
int failures = 0;

int record(const char *caption, const char *text, unsigned)
{
    shown.push_back(std::string(caption) + ": " + text);
    return IDOK;
}

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "client: %s\n", what);
        ++failures;
    }
}

bool near(const point &a, const point &b)
{
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}

} // namespace

int main()
{
    SetMessageBoxHandler(record);
    RiBegin(nullptr);

    RiTranslate(0, 0, 10);
    RiWorldBegin();
    check(near(transform("world", "camera", point(1, 2, 3)), point(1, 2, 13)), "world to camera");

    GraphicsState *attributes = RiAttributeBegin();
    check(attributes != nullptr, "attribute push");
    RiColor(color(1, 0, 0));
    RiTranslate(5, 0, 0);
    RiCoordinateSystem("object5");
    RiAttributeEnd();
    check(near(transform("object5", "world", point(0, 0, 0)), point(5, 0, 0)), "named space after pop");

    RiScale(0, 1, 1);
    RiCoordinateSystem("flat");
    check(shown.size() == 1 && shown[0] == "Vantelo DLL: 逆行列が有りません", "singular matrix message");
    check(RiStatus() == -1 && RiStatus() == 0, "status after the singular matrix");

    RiBegin(nullptr);
    shown.clear();
    for (int i = 0; i < 33; ++i)
        RiCoordinateSystem("space");
    check(shown.size() == 1 && shown[0] == "Vantelo DLL: 名前付座標系のバッファオーバーフロー",
          "named-space overflow message");
    check(RiStatus() == -1, "status after the overflow");

    if (failures == 0)
        std::puts("client: ok");
    return failures == 0 ? 0 : 1;
}

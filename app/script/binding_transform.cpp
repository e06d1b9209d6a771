// Built-ins of the current transformation. The script gives angles in degrees.
#include "binding_internal.h"

#include "fotrel/transform.h"

#include <numbers>

namespace script::binding {

namespace {

// Meant for slots fetched as floats; an integer argument is kept in another field, and this would
// read 0 for it.
float scalar(const BuiltinCall &call, int index) { return call.arg_slots[index].f[0]; }

// Works in double and narrows only at the end, to keep rounding small: 90 degrees gives about
// 1.5708.
float radians(float degrees) { return to_float(double(degrees) * std::numbers::pi / 180.0); }

// The sixteen floats of a slot as a matrix, row by row.
Matrix slot_matrix(const ArgSlot &slot)
{
    Matrix m;
    // Row 1, column 2 comes from float 1 * 4 + 2 = 6, and the last element from float 15.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            m[row][column] = slot.f[row * 4 + column];
    return m;
}

} // namespace

T_TREE bind_identity(BuiltinCall &)
{
    RiIdentity(nullptr);
    return value_none();
}

T_TREE bind_translate(BuiltinCall &call)
{
    RiTranslate(scalar(call, 0), scalar(call, 1), scalar(call, 2));
    return value_none();
}

T_TREE bind_rotate(BuiltinCall &call)
{
    // Only the first argument is an angle; the other three are passed on unconverted.
    _RiRotate(radians(scalar(call, 0)), scalar(call, 1), scalar(call, 2), scalar(call, 3));
    return value_none();
}

T_TREE bind_rot_x(BuiltinCall &call)
{
    _RiRotX(radians(scalar(call, 0)));
    return value_none();
}

T_TREE bind_rot_y(BuiltinCall &call)
{
    _RiRotY(radians(scalar(call, 0)));
    return value_none();
}

T_TREE bind_rot_z(BuiltinCall &call)
{
    _RiRotZ(radians(scalar(call, 0)));
    return value_none();
}

T_TREE bind_scale(BuiltinCall &call)
{
    RiScale(scalar(call, 0), scalar(call, 1), scalar(call, 2));
    return value_none();
}

T_TREE bind_concat_transform(BuiltinCall &call)
{
    // The "f16" form always leaves sixteen usable floats: a shorter bracket list is filled up with
    // zeros, elements past the sixteenth are ignored, and a single number is repeated in all
    // sixteen.
    const Matrix m = slot_matrix(call.arg_slots[0]);
    RiConcatTransform(m);
    return value_none();
}

T_TREE bind_transform(BuiltinCall &call)
{
    const Matrix m = slot_matrix(call.arg_slots[0]);
    RiTransform(m);
    return value_none();
}

T_TREE bind_transform_begin(BuiltinCall &)
{
    // Issues the same renderer call as the opening of the Trans block keyword in the seam.
    RiTransformBegin();
    return value_none();
}

T_TREE bind_transform_end(BuiltinCall &)
{
    RiTransformEnd();
    return value_none();
}

} // namespace script::binding
